// A rigid body: mass, dynamic or kinematic, gravity, velocities, forces, sleep, constraints.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace vel {

namespace detail {
struct BodyState;
}

enum class ForceMode {
    Force,           // mass × distance / s², spread over the next step
    Acceleration,    // distance / s², over the next step, whatever the mass
    Impulse,         // mass × distance / s, at once
    VelocityChange,  // distance / s, at once, whatever the mass
};

// Axes a body may not move along or turn about (world axes).
namespace RigidbodyConstraints {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t FreezePositionX = 1u << 1;
inline constexpr uint32_t FreezePositionY = 1u << 2;
inline constexpr uint32_t FreezePositionZ = 1u << 3;
inline constexpr uint32_t FreezeRotationX = 1u << 4;
inline constexpr uint32_t FreezeRotationY = 1u << 5;
inline constexpr uint32_t FreezeRotationZ = 1u << 6;
inline constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

struct RigidbodyDesc {
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    bool interpolation = false;  // kept for render-side smoothing
    float drag = 0.0f;           // linear damping
    float angularDrag = 0.05f;
    uint32_t constraints = RigidbodyConstraints::None;
};

// The body moves its object and the colliders on it and on its children. A dynamic body
// writes its pose to the Transform after every step (and follows the Transform when game
// code sets it); a kinematic body follows its Transform before every step and pushes
// dynamic bodies with the velocity of that motion.
class Rigidbody final : public Behaviour<Rigidbody> {
  public:
    Rigidbody() : Rigidbody(RigidbodyDesc{}) {}
    explicit Rigidbody(const RigidbodyDesc& desc);
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    [[nodiscard]] float mass() const { return desc_.mass; }
    void setMass(float mass);
    [[nodiscard]] bool isKinematic() const { return desc_.isKinematic; }
    // Switching to dynamic starts the body at rest.
    void setIsKinematic(bool kinematic);
    [[nodiscard]] bool useGravity() const { return desc_.useGravity; }
    void setUseGravity(bool use);
    [[nodiscard]] bool interpolation() const { return desc_.interpolation; }
    void setInterpolation(bool on) { desc_.interpolation = on; }
    [[nodiscard]] float drag() const { return desc_.drag; }
    void setDrag(float drag);
    [[nodiscard]] float angularDrag() const { return desc_.angularDrag; }
    void setAngularDrag(float drag);
    [[nodiscard]] uint32_t constraints() const { return desc_.constraints; }
    void setConstraints(uint32_t flags);
    [[nodiscard]] bool freezeRotation() const {
        return (desc_.constraints & RigidbodyConstraints::FreezeRotation) ==
               RigidbodyConstraints::FreezeRotation;
    }
    void setFreezeRotation(bool freeze);

    // Linear velocity of the centre of mass; a kinematic body reports its last motion.
    [[nodiscard]] glm::vec3 velocity() const;
    // Setting a non-zero velocity wakes the body; kinematic bodies ignore it.
    void setVelocity(const glm::vec3& v);
    [[nodiscard]] glm::vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const glm::vec3& w);
    // Wakes the body. Kinematic bodies ignore forces.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body stands still (velocities zero) until woken: by WakeUp, a force, a
    // velocity, game code moving its Transform, or a contact of it ending.
    void Sleep();
    void WakeUp();
    [[nodiscard]] bool IsSleeping() const;

    // World position of the centre of mass.
    [[nodiscard]] glm::vec3 worldCenterOfMass() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct PhysicsWorld::Impl;
    void SettingsChanged();

    RigidbodyDesc desc_;
    // Held while the body is out of the world, applied when it enters.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace vel
