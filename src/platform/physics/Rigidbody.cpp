// Rigidbody: settings, velocities, forces and sleep on its Bullet body.
#include "platform/physics/Rigidbody.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/detail/PhysicsInternals.hpp"

#include <cmath>

namespace vel {

using detail::ToBt;
using detail::ToGlm;

namespace {

// The comparison is negated so that NaN fails it too, since NaN > 0 is false; isfinite then
// rejects infinity. Inputs of 0, -2 and NaN all come back as 1e-6, so desc_.mass stays positive
// and finite.
float CheckedMass(float mass) {
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        log::Warn("Physics", "rigidbody mass {} is not a positive number; using 1e-6", mass);
        return 1e-6f;
    }
    return mass;
}

}  // namespace

Rigidbody::Rigidbody(const RigidbodyDesc& desc) : desc_(desc) {
    desc_.mass = CheckedMass(desc.mass);
}

// Only the settings are taken from other. Its state_ and stored velocities are not, so two
// components never share one Bullet body.
Rigidbody::Rigidbody(const Rigidbody& other) : Behaviour(other), desc_(other.desc_) {}

Rigidbody::~Rigidbody() {
    if (state_) PhysicsWorld::Get().impl().RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().impl().AddBody(*this);
}
void Rigidbody::OnDisable() {
    PhysicsWorld::Get().impl().RemoveBody(*this);
}

// Setters write desc_ first and then call this. Without a Bullet body the new value just stays in
// desc_.
void Rigidbody::SettingsChanged() {
    if (state_ && state_->body) PhysicsWorld::Get().impl().ApplyBodySettings(*this);
}

void Rigidbody::setMass(float mass) {
    desc_.mass = CheckedMass(mass);
    SettingsChanged();
}

void Rigidbody::setIsKinematic(bool kinematic) {
    if (desc_.isKinematic == kinematic) return;
    desc_.isKinematic = kinematic;
    // setVelocity is refused while kinematic, so a velocity stored before the switch would
    // otherwise reappear here. Both are cleared to make the body start from rest.
    if (!kinematic) {
        velocity_ = glm::vec3(0.0f);
        angularVelocity_ = glm::vec3(0.0f);
    }
    SettingsChanged();
}

void Rigidbody::setUseGravity(bool use) {
    desc_.useGravity = use;
    SettingsChanged();
}

void Rigidbody::setDrag(float drag) {
    // Negative drag becomes 0, and so does NaN, because std::max returns its first argument when
    // the comparison is false.
    desc_.drag = std::max(0.0f, drag);
    SettingsChanged();
}

void Rigidbody::setAngularDrag(float drag) {
    desc_.angularDrag = std::max(0.0f, drag);
    SettingsChanged();
}

void Rigidbody::setConstraints(uint32_t flags) {
    desc_.constraints = flags;
    SettingsChanged();
    // A frozen axis also stops any motion already along it.
    if (state_ && state_->body) {
        btRigidBody& b = *state_->body;
        // The product is per component: velocity (3, 4, 0) with factor (1, 0, 1) leaves (3, 0, 0).
        // The factors are read after SettingsChanged so that they can reflect the new flags.
        b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
        b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    }
}

void Rigidbody::setFreezeRotation(bool freeze) {
    // Unfreezing clears every bit of the mask, even one set singly through setConstraints; bits
    // outside it are kept.
    setConstraints(freeze ? (desc_.constraints | RigidbodyConstraints::FreezeRotation)
                          : (desc_.constraints & ~RigidbodyConstraints::FreezeRotation));
}

glm::vec3 Rigidbody::velocity() const {
    if (state_ && state_->body) return ToGlm(state_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (desc_.isKinematic) return;  // a kinematic body moves with its Transform
    if (!(state_ && state_->body)) {
        velocity_ = v;
        return;
    }
    btRigidBody& b = *state_->body;
    b.setLinearVelocity(ToBt(v) * b.getLinearFactor());
    // Setting a velocity does not wake a sleeping Bullet body. A zero velocity leaves it asleep.
    if (v != glm::vec3(0.0f)) b.activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (state_ && state_->body) return ToGlm(state_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (desc_.isKinematic) return;
    if (!(state_ && state_->body)) {
        angularVelocity_ = w;
        return;
    }
    btRigidBody& b = *state_->body;
    b.setAngularVelocity(ToBt(w) * b.getAngularFactor());
    if (w != glm::vec3(0.0f)) b.activate(true);
}

// Without a body the force is dropped, not stored for later, unlike setVelocity.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (desc_.isKinematic || !(state_ && state_->body)) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides force by mass, so the mass is multiplied in first: mass 2 and
            // acceleration 3 give force 6, which yields 3 again.
            b.applyCentralForce(ToBt(force * desc_.mass));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            // Mass plays no part: 6 adds 6 to the velocity, where an Impulse of 6 on mass 2 adds
            // 3. The factor is applied by hand because setLinearVelocity does not apply it.
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) * b.getLinearFactor());
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (desc_.isKinematic || !(state_ && state_->body)) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(ToBt(torque));
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            // Changing the velocity directly avoids needing the inertia tensor. Each call adds one
            // fixed step's worth: 10 with a step of 0.02 adds 0.2.
            b.setAngularVelocity(b.getAngularVelocity() +
                                 ToBt(torque * Time::fixedDeltaTime()) * b.getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor());
            break;
    }
}

void Rigidbody::Sleep() {
    if (!(state_ && state_->body)) {
        velocity_ = angularVelocity_ = glm::vec3(0.0f);
        return;
    }
    if (desc_.isKinematic) return;  // kinematic bodies follow their Transform, awake
    btRigidBody& b = *state_->body;
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // Drops force and torque gathered since the last step, which could otherwise act after the
    // body wakes.
    b.clearForces();
    // The forced variant takes effect even if the body's current state disables deactivation,
    // where setActivationState would be ignored.
    b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_ && state_->body) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_ && state_->body && state_->body->getActivationState() == ISLAND_SLEEPING;
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (state_ && state_->body) return ToGlm(state_->body->getCenterOfMassPosition());
    // Without a body this is the Transform's origin, which can differ from the centre of mass.
    return transform().position();
}

}  // namespace vel
