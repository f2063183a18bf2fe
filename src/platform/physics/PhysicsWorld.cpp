// The physics world on Bullet: registration, following Transforms, the step, write-back,
// contact collection and delivery.
//
// Sections: Bullet callbacks · set-up and reset · registration · binding colliders to
// bodies · following Transforms · the step · contacts · delivery · queries.
#include "platform/physics/PhysicsWorld.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/detail/PhysicsInternals.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>

namespace vel {

using detail::BodyState;
using detail::ColliderState;
using detail::PairEnd;
using detail::PairKey;
using detail::PairRecord;
using detail::WorldShape;

namespace {

// A solid pair counts as touching within this gap (a resting body hovers about here);
// triggers need a real overlap.
constexpr float kContactOffset = 0.01f;

// One Bullet object seen in engine terms, as filled in by SideOf. Scenery has a collider and no
// body, a trigger riding on a body has both, and a body's compound has the body alone. The pair
// rules below tell the cases apart by these combinations.
struct Side {
    Collider* collider = nullptr;  // own Bullet object; null for a body's compound
    Rigidbody* body = nullptr;
    bool trigger = false;
};

// The tolerance grows with the values, because float rounding does too. 100 and 100.0001 match
// (tolerance about 0.0002), while 0 and 0.0001 do not (about 0.000001).
bool Near(float a, float b) {
    return std::abs(a - b) <= 1e-6f * (1.0f + std::abs(a) + std::abs(b));
}
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// Leaves the pose out on purpose: SyncCollider moves an existing object when the size still
// matches and rebuilds it when it does not.
bool SameSize(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.axis == b.axis && Near(a.halfExtents, b.halfExtents) &&
           Near(a.radius, b.radius) && Near(a.halfHeight, b.halfHeight);
}

// Compares quaternion parts directly, so q and -q count as different although they are the same
// rotation. The price is a rebuild that was not needed, not a wrong shape.
bool SamePose(const WorldShape& a, const WorldShape& b) {
    const bool sameRot = Near(a.rotation.x, b.rotation.x) && Near(a.rotation.y, b.rotation.y) &&
                         Near(a.rotation.z, b.rotation.z) && Near(a.rotation.w, b.rotation.w);
    return sameRot && Near(a.position, b.position);
}

// Makes a new Bullet shape that the caller owns. Bullet objects and compounds hold plain pointers
// to it, so the caller must keep it alive as long as they use it.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    switch (s.kind) {
        case detail::ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(detail::ToBt(s.halfExtents));
            // Bullet keeps the outer size and rounds the corners by the margin; thin boxes
            // (floor slabs) need a margin well under their thickness.
            const float minHalf =
                std::min(s.halfExtents.x, std::min(s.halfExtents.y, s.halfExtents.z));
            // A slab with a half thickness of 0.05 gets a margin of 0.01, while a box with a
            // smallest half extent of 0.5 stays at the cap of 0.04.
            box->setMargin(std::min(0.04f, 0.2f * minHalf));
            return box;
        }
        case detail::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(s.radius);
        case detail::ShapeKind::Capsule:
            // Bullet has one capsule class for each axis, and the plain one stands along Y. They
            // take the length between the two cap centres, so a halfHeight of 0.5 is passed as 1.
            if (s.axis == 0)
                return std::make_unique<btCapsuleShapeX>(s.radius, 2.0f * s.halfHeight);
            if (s.axis == 2)
                return std::make_unique<btCapsuleShapeZ>(s.radius, 2.0f * s.halfHeight);
            return std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfHeight);
    }
    return nullptr;
}

btTransform PoseOf(const WorldShape& s) {
    return btTransform(detail::ToBt(s.rotation), detail::ToBt(s.position));
}

// Drag in 1/s as a per-second damping factor in [0, 1] for Bullet at this step length.
float DragToDamping(float drag) {
    // Zero, negative and NaN drag all mean no damping.
    if (!(drag > 0.0f)) return 0.0f;
    // The lower bound keeps the division below finite if the fixed step is zero.
    const float dt = std::max(Time::fixedDeltaTime(), 1e-4f);
    // Bullet multiplies velocity by (1 - damping) to the power dt in each step, so this value
    // makes that factor 1 / (1 + drag * dt). With drag 1 and dt 0.02 the damping is about 0.63,
    // and each step keeps about 0.98 of the speed.
    const float d = 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

// The version to remember for `t`. Reading the matrix first matters: the engine stops
// bumping descendants of a node whose matrix nobody has read since it last moved.
uint64_t SeenVersion(const Transform& t) {
    (void)t.localToWorldMatrix();
    return t.version();
}

glm::mat4 LocalMatrix(const Transform& t) {
    // Builds translation * rotation * scale, so a point is scaled first, then turned, then moved.
    // RelativeShape chains these matrices up the hierarchy.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition());
    m = m * glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Bullet callbacks

namespace detail {

// Keeps pairs that can never report anything out of Bullet's pair cache: scenery against
// scenery (hundreds of track pieces overlap each other) and a body against itself.
class PairFilter final : public btOverlapFilterCallback {
  public:
    explicit PairFilter(PhysicsWorld::Impl& w) : w_(w) {}
    // Bullet asks this when two bounds start to overlap and then caches the pair. The answer must
    // therefore rest on facts that hold while both objects stay in the world, such as which body
    // they belong to. Layers and the kinematic switch can change meanwhile and are left to
    // Dispatcher.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return w_.MayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                          static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

  private:
    PhysicsWorld::Impl& w_;
};

// Applies the rules that change at run time (layers, kinematic switch) on every step.
class Dispatcher final : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl& w)
        : btCollisionDispatcher(config), w_(w) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!w_.MayTouchNow(a, b)) return false;
        // Scenery is parked asleep so Bullet skips refreshing its bounds; a body asleep on
        // it must still notice the ground moving away, so only two sleeping bodies skip.
        const bool aAsleep = !a->isActive() && !a->isStaticOrKinematicObject();
        const bool bAsleep = !b->isActive() && !b->isStaticOrKinematicObject();
        // A sleeping body on parked scenery gives true and false here, so the pair is still
        // checked.
        return !(aAsleep && bAsleep);
    }

  private:
    PhysicsWorld::Impl& w_;
};

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Set-up and reset

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components may unregister while other singletons shut down.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::Impl::Impl() {
    // All bits set means that every layer collides with every other until IgnoreLayerCollision
    // clears a pair.
    layerMatrix.fill(~0u);
    Build();
}

PhysicsWorld::Impl::~Impl() {
    Teardown();
}

// Creates the Bullet parts from the bottom up, since the world is given plain pointers to the
// dispatcher, broad phase and solver. It uses the stored gravity, so a caller that wants another
// value sets it first.
void PhysicsWorld::Impl::Build() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<detail::Dispatcher>(config.get(), *this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Track pieces all move every step: one tree pass per step finds their new pairs
    // faster than a query per moved piece.
    broadphase->m_deferedcollide = true;
    filter = std::make_unique<detail::PairFilter>(*this);
    // Installed before objects are added, so unwanted pairs are kept out of the cache from the
    // start.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(detail::ToBt(gravity));
    // Bounds of moved scenery are refreshed one by one as it moves.
    world->setForceUpdateAllAabbs(false);
}

// Destroys the Bullet side but keeps the colliders and bodies lists, so Reset can build a new
// world for the same components. The states are left marked dirty and unbound, which makes the
// next Sync create everything again.
void PhysicsWorld::Impl::Teardown() {
    for (Collider* c : colliders) {
        // Objects must leave the world while it still exists, because it holds plain pointers to
        // them.
        DropOwnObject(*c);
        auto& st = St(*c);
        st.body = nullptr;
        st.inCompound = false;
        st.dirty = true;
    }
    for (Rigidbody* rb : bodies) {
        auto& bs = St(*rb);
        if (bs.body) world->removeRigidBody(bs.body.get());
        // The body points at the compound and the compound at its child shapes, so they are
        // released in that order.
        bs.body.reset();
        bs.compound.reset();
        bs.childShapes.clear();
        bs.solids.clear();
        bs.triggers.clear();
        bs.compoundDirty = true;
    }
    // The reverse of the order in Build: the world goes first, because it refers to the parts
    // released after it.
    world.reset();
    solver.reset();
    broadphase.reset();
    filter.reset();
    dispatcher.reset();
    config.reset();
}

// Returns the world to its starting state without unregistering anything. Contact records and
// queued callbacks are discarded, so a pair that was touching gets no exit callback from this.
void PhysicsWorld::Reset() {
    Impl& w = *impl_;
    w.Teardown();
    w.gravity = {0.0f, -9.81f, 0.0f};
    w.layerMatrix.fill(~0u);
    w.touching.clear();
    w.enters.clear();
    w.ends.clear();
    w.pendingEnds.clear();
    w.steps = 0;

    // Fresh ids in the old order, so a run after Reset numbers things as the first run did.
    std::vector<std::pair<uint64_t, Collider*>> all(w.live.begin(), w.live.end());
    // Sorting by the old id keeps the relative order while closing the gaps: ids 3, 7 and 9 become
    // 1, 2 and 3. Colliders that are switched off are in `live` too and are renumbered with the
    // rest.
    std::sort(all.begin(), all.end());
    w.live.clear();
    w.nextColliderId = 1;
    for (auto& [id, c] : all) {
        auto& st = Impl::St(*c);
        st.id = w.nextColliderId++;
        w.live[st.id] = c;
    }
    w.nextBodyId = 1;
    for (Rigidbody* rb : w.bodies) Impl::St(*rb).id = w.nextBodyId++;

    w.Build();
    // Needs the new world from Build. Each body starts with an empty compound, which the next Sync
    // fills after rebinding the colliders.
    for (Rigidbody* rb : w.bodies) w.CreateBulletBody(*rb);
    w.bindingsDirty = true;
}

glm::vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    // Kept outside Bullet as well, because Build and ApplyBodySettings read it when they set up a
    // world or a body.
    impl_->gravity = g;
    impl_->world->setGravity(detail::ToBt(g));  // bodies without gravity keep theirs off
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    assert(layerA >= 0 && layerA < 32 && layerB >= 0 && layerB < 32 &&
           "IgnoreLayerCollision takes layer indices 0..31 (Layers::NameToLayer)");
    // Still needed where assert is compiled out, since shifting a 32-bit value by 32 or more is
    // undefined.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    auto& m = impl_->layerMatrix;
    const auto a = static_cast<size_t>(layerA), b = static_cast<size_t>(layerB);
    // Both rows change together, so the matrix stays symmetric and the order of the two layers
    // does not matter. Ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5.
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // A layer out of range cannot have been ignored, so the answer is false, in line with
    // IgnoreLayerCollision doing nothing for it.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return !impl_->LayersCollide(layerA, layerB);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}
void PhysicsWorld::PhysicsStep(float dt) {
    impl_->Step(dt);
}
void PhysicsWorld::DispatchPhysicsEvents() {
    impl_->Dispatch();
}
size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}
size_t PhysicsWorld::rigidbodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::touchingPairCount() const {
    return impl_->touching.size();
}

// Impl is a friend of Collider, so helpers outside it reach the private state through this. The
// collider must have been registered once, because state_ is dereferenced without a check.
ColliderState& PhysicsWorld::Impl::St(const Collider& c) {
    return *c.state_;
}
BodyState& PhysicsWorld::Impl::St(const Rigidbody& rb) {
    return *rb.state_;
}
WorldShape PhysicsWorld::Impl::ShapeOf(const Collider& c) {
    return c.WorldShapeNow();
}

// ---------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    // The state is made once and outlives switching off and on again, so a collider keeps its id.
    // Hit order, compound order and pair keys all depend on that id.
    if (!c.state_) {
        c.state_ = std::make_unique<ColliderState>();
        c.state_->owner = &c;
        c.state_->transform = &c.transform();
        c.state_->id = nextColliderId++;
        live[c.state_->id] = &c;
    }
    auto& st = St(c);
    // Guards against a second entry in `colliders`, which would survive the single erase in
    // RemoveCollider.
    if (st.inWorld) return;
    st.inWorld = true;
    st.parent = c.transform().parent();
    colliders.push_back(&c);
    // Records the membership and marks the collider dirty. Its Bullet shape is built at the next
    // Sync, so colliders enabled together under one body share one rebuild.
    Bind(c, FindBody(c));
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c, bool destroyed) {
    // Makes a second removal harmless, for instance when a disabled collider is destroyed later.
    if (!c.state_ || !c.state_->inWorld) return;
    auto& st = St(c);
    Unbind(c);
    st.inWorld = false;
    colliders.erase(std::find(colliders.begin(), colliders.end(), &c));
    // Touching pairs end here. A collider that is only switched off reports the end at the
    // next delivery; one being destroyed ends its contacts silently (nothing may point at it).
    auto gone = [&](const PairRecord& r) { return r.key.a == st.id || r.key.b == st.id; };
    for (const PairRecord& r : touching) {
        if (!gone(r)) continue;
        // An exit is queued just for pairs whose enter was delivered, so a callback sees the two
        // matched.
        if (r.entered && !destroyed) pendingEnds.push_back({r.key, r.a, r.b});
        WakeSleepers(r);
    }
    // remove_if keeps the order of what remains, so `touching` stays sorted by key. The merge in
    // CollectContacts and the binary search in Dispatch both need that.
    touching.erase(std::remove_if(touching.begin(), touching.end(), gone), touching.end());
}

void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
    if (!c.state_) return;
    RemoveCollider(c, true);
    // Taking the id out of `live` is what makes Alive return false, so records still holding this
    // pointer are dropped without following it. This has to happen while state_ still exists to
    // give the id.
    live.erase(c.state_->id);
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    if (!rb.state_) {
        rb.state_ = std::make_unique<BodyState>();
        rb.state_->owner = &rb;
        rb.state_->transform = &rb.transform();
        rb.state_->id = nextBodyId++;
    }
    auto& bs = St(rb);
    if (bs.inWorld) return;
    bs.inWorld = true;
    bodies.push_back(&rb);
    CreateBulletBody(rb);
    // Colliders on this object or below it may now belong to this body instead of an outer one or
    // none. The next Sync looks again for all of them.
    bindingsDirty = true;
}

// Makes the Bullet body with an empty compound and puts it in the world. Sync fills the compound
// later, because the colliders may not be bound yet. AddBody and Reset both come through here.
void PhysicsWorld::Impl::CreateBulletBody(Rigidbody& rb) {
    auto& bs = St(rb);
    bs.compound = std::make_unique<btCompoundShape>(false);
    // There is no motion state: poses go in through PlaceBodyFromTransform and come back through
    // WriteBack.
    btRigidBody::btRigidBodyConstructionInfo info(rb.desc_.mass, nullptr, bs.compound.get());
    bs.body = std::make_unique<btRigidBody>(info);
    bs.body->setUserPointer(&rb);
    // The tag tells SideOf and ColliderOf which type the user pointer has, since Bullet stores it
    // as void*.
    bs.body->setUserIndex(detail::kTagRigidbody);
    bs.body->setSleepingThresholds(0.1f, 0.1f);
    bs.com = btVector3(0, 0, 0);
    ApplyBodySettings(rb);
    // Follows ApplyBodySettings because it treats kinematic bodies differently and reads that from
    // the Bullet flags.
    PlaceBodyFromTransform(rb, true);
    // Placing a kinematic body leaves its previous pose alone. Without this line its first step
    // would see a jump from the origin and turn it into a huge velocity.
    bs.body->setInterpolationWorldTransform(bs.body->getWorldTransform());
    if (!rb.desc_.isKinematic) {
        // Brings back the velocities that RemoveBody saved, so switching a body off and on does
        // not stop it.
        bs.body->setLinearVelocity(detail::ToBt(rb.velocity_));
        bs.body->setAngularVelocity(detail::ToBt(rb.angularVelocity_));
    }
    // Group 1 with mask -1 shuts nothing out. PairFilter and Dispatcher decide which pairs count.
    world->addRigidBody(bs.body.get(), 1, -1);
    bs.compoundDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    if (!rb.state_ || !rb.state_->inWorld) return;
    auto& bs = St(rb);
    // Saved before the Bullet body goes, for CreateBulletBody to restore if the body is enabled
    // again.
    rb.velocity_ = detail::ToGlm(bs.body->getLinearVelocity());
    rb.angularVelocity_ = detail::ToGlm(bs.body->getAngularVelocity());
    // Its colliders become scenery or join an outer body at the next sync.
    for (Collider* c : std::vector<Collider*>(bs.solids)) Unbind(*c);
    // Walks a copy, as above, because Unbind erases from the list itself.
    for (Collider* c : std::vector<Collider*>(bs.triggers)) Unbind(*c);
    bindingsDirty = true;
    world->removeRigidBody(bs.body.get());
    bs.body.reset();
    bs.compound.reset();
    bs.childShapes.clear();
    bs.inWorld = false;
    bodies.erase(std::find(bodies.begin(), bodies.end(), &rb));
}

// Copies all settings in desc_ to the Bullet body. The compound must be in place first, because
// the inertia is worked out from its shapes, so RebuildCompound calls this again after each change
// of shape.
void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody& rb) {
    auto& bs = St(rb);
    btRigidBody& b = *bs.body;
    const RigidbodyDesc& d = rb.desc_;
    // Read before the flags change, because both branches treat a body that has just switched mode
    // differently.
    const bool wasKinematic = b.isKinematicObject();
    int flags = b.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (d.isKinematic) {
        b.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setCollisionFlags(flags);  // after setMassProps, which marks mass 0 as static
        // A kinematic body is moved by its Transform and has to be looked at in every step, so it
        // must not fall asleep.
        b.forceActivationState(DISABLE_DEACTIVATION);
        // On the switch to kinematic the previous pose is set to the present one, so the first
        // step does not derive a velocity from an old gap.
        if (!wasKinematic) b.setInterpolationWorldTransform(b.getWorldTransform());
    } else {
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent to work from. Zero inertia makes Bullet ignore torque
        // until a shape arrives.
        if (bs.compound->getNumChildShapes() > 0)
            bs.compound->calculateLocalInertia(d.mass, inertia);
        b.setMassProps(d.mass, inertia);
        b.setCollisionFlags(flags);
        if (wasKinematic || b.getActivationState() == DISABLE_DEACTIVATION) {
            // A body let go from kinematic motion starts at rest.
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.forceActivationState(ACTIVE_TAG);
            b.setDeactivationTime(0);
        }
    }
    if (d.useGravity && !d.isKinematic) {
        // The flag matters as well as the value: Bullet gives world gravity to a body when it is
        // added, unless this flag is set, and RebuildCompound adds bodies again.
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(detail::ToBt(gravity));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    b.setDamping(DragToDamping(d.drag), DragToDamping(d.angularDrag));
    using namespace RigidbodyConstraints;
    const uint32_t c = d.constraints;
    // A factor of 0 cancels forces and impulses along that world axis. Freezing position Y gives
    // (1, 0, 1), so neither gravity nor contacts change the vertical speed.
    b.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                (c & FreezePositionZ) ? 0 : 1));
    b.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1,
                                 (c & FreezeRotationZ) ? 0 : 1));
    // The world-space inertia still holds the old values after a change of mass or angular factor,
    // so it is refreshed here.
    b.updateInertiaTensor();
}

// ---------------------------------------------------------------------------------------
// Binding colliders to bodies

Rigidbody* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    // Starts at the collider's own object and goes outward, so the nearest body wins. A body that
    // is not in the world is passed over, which lets the collider join an outer one.
    for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
        Rigidbody* rb = o->GetComponent<Rigidbody>();
        if (rb && rb->state_ && rb->state_->inWorld) return rb;
    }
    return nullptr;
}

// Records which body the collider moves with. It does not look for an earlier entry, so a bound
// collider must go through Unbind first or it would be listed twice.
void PhysicsWorld::Impl::Bind(Collider& c, Rigidbody* body) {
    auto& st = St(c);
    st.body = body;
    st.dirty = true;
    if (!body) return;
    auto& bs = St(*body);
    // A trigger stays out of the compound, since it must not push, and gets a Bullet object of its
    // own that follows the body.
    if (c.isTrigger()) {
        bs.triggers.push_back(&c);
        return;
    }
    // Solids are kept in id order, so the children of the compound come in the same order however
    // the colliders were bound.
    auto at = std::lower_bound(bs.solids.begin(), bs.solids.end(), st.id,
                               [](const Collider* x, uint64_t id) { return St(*x).id < id; });
    bs.solids.insert(at, &c);
    st.inCompound = true;
    bs.compoundDirty = true;
}

void PhysicsWorld::Impl::Unbind(Collider& c) {
    auto& st = St(c);
    if (st.body) {
        auto& bs = St(*st.body);
        // inCompound says which list the collider was put in. isTrigger() cannot be used, because
        // the setter may already have changed it since then.
        auto& list = st.inCompound ? bs.solids : bs.triggers;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        if (st.inCompound) bs.compoundDirty = true;
    }
    st.inCompound = false;
    st.body = nullptr;
    st.dirty = true;
    DropOwnObject(c);
}

// Looks up the body of every collider again after bodies came or went. Colliders whose body is
// unchanged are left alone and keep their built shapes.
void PhysicsWorld::Impl::RefreshBindings() {
    bindingsDirty = false;
    for (Collider* c : colliders) {
        Rigidbody* want = FindBody(*c);
        if (want != St(*c).body) {
            Unbind(*c);
            Bind(*c, want);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Following Transforms

// The collider's shape relative to its body's object (position and rotation in the body
// object's unscaled frame), from the local transforms in between: exact however the body
// moves, so a moving body does not rebuild its shape.
bool PhysicsWorld::Impl::RelativeShape(const Collider& c, const Rigidbody& rb, WorldShape& out) {
    glm::mat4 m(1.0f);
    glm::quat rot(1, 0, 0, 0);
    glm::vec3 scale(1.0f);
    // When the collider sits on the body's own object the loop does not run, and the offset is
    // just the scaled centre.
    const Transform* stop = &rb.transform();
    for (const Transform* t = &c.transform(); t != stop; t = t->parent()) {
        // Running out of parents means the collider is no longer below this body. RebuildCompound
        // then leaves it out.
        if (!t) return false;
        m = LocalMatrix(*t) * m;
        rot = t->localRotation() * rot;
        scale *= t->localScale();
    }
    // The body's scale is applied separately because the Bullet pose has none. With a body scale
    // of 2, a centre at (1, 0, 0) on the body's object ends up at (2, 0, 0) and the sizes double.
    const glm::vec3 bodyScale = rb.transform().lossyScale();
    c.FillShape(out, glm::abs(bodyScale * scale));
    out.position = bodyScale * glm::vec3(m * glm::vec4(c.center(), 1.0f));
    out.rotation = glm::normalize(rot);
    return true;
}

// Brings one collider up to date with the least work that will do: rebind after a new parent,
// rebuild when dirty, otherwise move it. For members of a compound it just flags the body, which
// Sync rebuilds afterwards.
void PhysicsWorld::Impl::SyncCollider(Collider& c) {
    auto& st = St(c);
    const Transform& t = c.transform();
    if (st.parent != t.parent()) {
        st.parent = t.parent();
        Rigidbody* want = FindBody(c);
        if (want != st.body) {
            Unbind(c);
            Bind(c, want);
        }
    }
    if (st.dirty) {
        // Remembered here because Unbind clears st.body.
        Rigidbody* body = st.body;
        Unbind(c);
        Bind(c, body);  // membership follows isTrigger
        // A solid on a body gets its shape from RebuildCompound later in the same Sync.
        if (!st.inCompound) BuildOwnObject(c);
        st.dirty = false;
        st.version = SeenVersion(t);
        return;
    }
    if (t.version() == st.version) return;
    st.version = SeenVersion(t);
    if (st.inCompound) {
        WorldShape rel;
        // Moving the body changes the collider's version but not its place relative to the body,
        // so the comparison ends here without a rebuild. Moving the collider within the body does
        // flag one.
        if (!RelativeShape(c, *st.body, rel) || !SameSize(rel, st.built) ||
            !SamePose(rel, st.built)) {
            St(*st.body).compoundDirty = true;
        }
        return;
    }
    const WorldShape s = c.WorldShapeNow();
    // Size and scale are baked into the Bullet shape, so a change needs a new object; a move just
    // needs a new pose.
    if (!SameSize(s, st.built)) {
        DropOwnObject(c);
        BuildOwnObject(c);
        return;
    }
    st.built.position = s.position;
    st.built.rotation = s.rotation;
    st.object->setWorldTransform(PoseOf(s));
    // The world does not refresh all bounds by itself (see Build), so without this the broad phase
    // would go on finding the collider at its old place.
    world->updateSingleAabb(st.object.get());
}

// Builds the separate Bullet object for scenery or a trigger. An earlier one must be dropped
// first, or it would be destroyed while the world still points at it.
void PhysicsWorld::Impl::BuildOwnObject(Collider& c) {
    auto& st = St(c);
    const WorldShape s = c.WorldShapeNow();
    st.shape = MakeShape(s);
    st.shape->setUserPointer(&c);
    st.shape->setUserIndex(detail::kTagCollider);
    st.object = std::make_unique<btCollisionObject>();
    st.object->setCollisionShape(st.shape.get());
    st.object->setUserPointer(&c);
    st.object->setUserIndex(detail::kTagCollider);
    st.object->setWorldTransform(PoseOf(s));
    st.object->setFriction(c.friction());
    st.object->setRestitution(c.bounciness());
    // Remembers what the Bullet object was built as. SideOf reads this, so contacts match the
    // simulated object even if isTrigger has changed since.
    st.builtTrigger = c.isTrigger();
    int flags = st.builtTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (st.body) {
        // A trigger riding on a body: moved by us, never simulated.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        st.object->setCollisionFlags(flags);
        // Kept awake so that its bounds and contacts are refreshed while it rides along with the
        // body.
        st.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        st.object->setCollisionFlags(flags);
        st.object->forceActivationState(ISLAND_SLEEPING);
    }
    // Added last: Bullet computes the bounds and may ask PairFilter at once, so the pose, shape
    // and user pointer must already be set.
    world->addCollisionObject(st.object.get(), 1, -1);
    st.built = s;
}

void PhysicsWorld::Impl::DropOwnObject(Collider& c) {
    auto& st = St(c);
    // The world is gone once Teardown has finished, and then there is nothing to remove from. The
    // object is released before the shape it points at.
    if (st.object && world) world->removeCollisionObject(st.object.get());
    st.object.reset();
    st.shape.reset();
}

// Builds one compound from the body's solids in two passes. The first measures each part and finds
// the centre of mass; the second adds the parts shifted by it, because Bullet takes the body's
// origin as its centre of mass.
void PhysicsWorld::Impl::RebuildCompound(Rigidbody& rb) {
    auto& bs = St(rb);
    auto compound = std::make_unique<btCompoundShape>(false);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::pair<Collider*, WorldShape>> parts;
    glm::vec3 weighted(0.0f);
    float volume = 0.0f;
    for (Collider* c : bs.solids) {
        WorldShape rel;
        if (!RelativeShape(*c, rb, rel)) continue;
        // Volume stands in for mass, as if all parts had the same density. The lower bound gives a
        // flat box a tiny weight, so a body made of such parts does not divide by zero.
        const float v = std::max(detail::ShapeVolume(rel), 1e-9f);
        weighted += rel.position * v;
        volume += v;
        auto& st = St(*c);
        st.built = rel;
        // Marks the collider as seen, so the next Sync does not flag this compound again for the
        // same move.
        st.version = SeenVersion(c->transform());
        st.dirty = false;
        parts.emplace_back(c, rel);
    }
    // Parts of volume 1 at x = 0 and volume 3 at x = 4 give a centre of 12 / 4 = 3, and are then
    // placed at -3 and 1.
    const glm::vec3 com = volume > 0.0f ? weighted / volume : glm::vec3(0.0f);
    float friction = 0.0f, bounciness = 0.0f;
    for (auto& [c, rel] : parts) {
        auto shape = MakeShape(rel);
        shape->setUserPointer(c);
        shape->setUserIndex(detail::kTagCollider);
        rel.position -= com;
        compound->addChildShape(PoseOf(rel), shape.get());
        shapes.push_back(std::move(shape));
        // A Bullet body has one material, so friction is averaged and the highest bounciness wins.
        // Frictions of 0.2 and 0.6 act as 0.4 on the whole body.
        friction += c->friction();
        bounciness = std::max(bounciness, c->bounciness());
    }

    btRigidBody& b = *bs.body;
    // Taken out before the shape changes, because Bullet holds bounds and contact points that
    // belong to the old one. Adding it again below starts fresh.
    world->removeRigidBody(&b);
    b.setCollisionShape(compound.get());
    // The swap leaves the old compound in the local variable, so it is destroyed after the body
    // has let go of it.
    std::swap(bs.compound, compound);
    std::swap(bs.childShapes, shapes);  // the old ones go when this function returns
    bs.com = detail::ToBt(com);
    if (!parts.empty()) {
        b.setFriction(friction / static_cast<float>(parts.size()));
        b.setRestitution(bounciness);
        // Fast falls through thin floors: sweep a sphere well inside the body.
        btVector3 mn, mx;
        bs.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = (mx - mn) * 0.5f;
        // The smallest half size. A body of 4 x 1 x 2 gives about 0.5: the sweep starts when a
        // step moves it further than that, with a sphere of radius 0.4.
        const float r = std::max(0.0f, std::min(ext.x(), std::min(ext.y(), ext.z())));
        b.setCcdMotionThreshold(r);
        b.setCcdSweptSphereRadius(r * 0.8f);
    } else {
        // Zero turns the sweep off for a body without shapes.
        b.setCcdMotionThreshold(0);
    }
    // Mass, inertia and pose all depend on the new compound and its centre, so both calls come
    // after bs.com is set. The pose is set without a wake-up, since a new shape is not a move.
    ApplyBodySettings(rb);
    PlaceBodyFromTransform(rb, false);
    world->addRigidBody(&b, 1, -1);
    bs.compoundDirty = false;
}

void PhysicsWorld::Impl::PlaceBodyFromTransform(Rigidbody& rb, bool wake) {
    auto& bs = St(rb);
    btRigidBody& b = *bs.body;
    const Transform& t = rb.transform();
    const btTransform objectPose(detail::ToBt(t.rotation()), detail::ToBt(t.position()));
    // Bullet's pose is that of the centre of mass. An unrotated object at (0, 5, 0) with its
    // centre at (0, 1, 0) is placed at (0, 6, 0); WriteBack undoes this.
    const btTransform pose = objectPose * btTransform(btQuaternion::getIdentity(), bs.com);
    b.setWorldTransform(pose);
    // A kinematic body keeps its previous pose here: Bullet turns the move into velocity.
    if (!b.isKinematicObject()) {
        b.setInterpolationWorldTransform(pose);
        if (wake) b.activate(true);
    }
    // The handle is null while the body is outside the world, as during creation and rebuild, and
    // then there are no bounds to refresh.
    if (b.getBroadphaseHandle()) world->updateSingleAabb(&b);
    bs.version = SeenVersion(t);
}

// Brings Bullet in line with the Transforms. The order counts: bindings decide which colliders a
// body has, syncing the colliders may flag a compound, and the bodies then rebuild what was
// flagged.
void PhysicsWorld::Impl::Sync() {
    if (bindingsDirty) RefreshBindings();
    // Queries run this too, many times a frame: what did not move costs one compare (a
    // re-parent also bumps the version, so the parent check can wait behind it).
    for (size_t i = 0; i < colliders.size(); ++i) {
        const ColliderState& st = St(*colliders[i]);
        if (st.dirty || st.transform->version() != st.version) SyncCollider(*colliders[i]);
    }
    for (Rigidbody* rb : bodies) {
        auto& bs = St(*rb);
        // A rebuild places the body too, so a body that was both changed and moved needs just this
        // branch.
        if (bs.compoundDirty) {
            RebuildCompound(*rb);
        } else if (bs.transform->version() != bs.version) {
            PlaceBodyFromTransform(*rb, true);  // game code moved it
        }
    }
}

// ---------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::Step(float dt) {
    // Refuses zero, negative, NaN and infinite steps before anything is synced or moved.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        log::Warn("Physics", "step of {} s skipped: the step must be a positive time", dt);
        return;
    }
    Sync();
    // Stored before the step because Bullet's solver removes the approach speed on impact, and
    // callbacks report the speed of the hit.
    for (Rigidbody* rb : bodies)
        St(*rb).stepVelocity = detail::ToGlm(St(*rb).body->getLinearVelocity());
    // One Bullet step of exactly dt: the engine's accumulator decides when steps happen.
    world->stepSimulation(dt, 0, dt);
    // A kinematic body's velocity comes from how far its Transform moved, and Bullet works that
    // out during the step, so it is read again afterwards.
    for (Rigidbody* rb : bodies) {
        if (rb->isKinematic())
            St(*rb).stepVelocity = detail::ToGlm(St(*rb).body->getLinearVelocity());
    }
    WriteBack();
    CollectContacts();
    ++steps;
}

// Copies the simulated poses back to the Transforms. Kinematic bodies are skipped because their
// Transform is the source, and sleeping ones because they have not moved.
void PhysicsWorld::Impl::WriteBack() {
    for (Rigidbody* rb : bodies) {
        auto& bs = St(*rb);
        const btRigidBody& b = *bs.body;
        if (rb->isKinematic() || !b.isActive()) continue;
        const btTransform& pose = b.getWorldTransform();
        Transform& t = rb->transform();
        // Maps the centre of mass back to the object's origin: a pose at (0, 6, 0) with the centre
        // at (0, 1, 0) gives (0, 5, 0).
        t.setPosition(detail::ToGlm(pose * (-bs.com)));
        t.setRotation(detail::ToGlm(pose.getRotation()));
        // Without this, the next Sync would take the simulation's own move for one made by game
        // code, and would place and wake the body again.
        bs.version = SeenVersion(t);
        // Colliders on the body moved with it; nothing to rebuild for them.
        for (Collider* c : bs.solids) St(*c).version = SeenVersion(c->transform());
    }
}

// ---------------------------------------------------------------------------------------
// Contacts

namespace {

// Translates a Bullet object back to the engine's collider or body through its tag. An object with
// neither tag gives an empty Side, which the pair rules treat like scenery.
Side SideOf(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == detail::kTagCollider) {
        s.collider = static_cast<Collider*>(o->getUserPointer());
        const auto& st = PhysicsWorld::Impl::St(*s.collider);
        s.body = st.body;
        s.trigger = st.builtTrigger;
    } else if (o->getUserIndex() == detail::kTagRigidbody) {
        s.body = static_cast<Rigidbody*>(o->getUserPointer());
    }
    return s;
}

// A compound answers for all its solids at once, so solids on layers 2 and 5 give bits 2 and 5.
// That is a coarse answer; CollectContacts checks the layers of the two actual colliders.
uint32_t LayerBits(const Side& s) {
    if (s.collider) return 1u << (s.collider->gameObject().layer() & 31);
    uint32_t bits = 0;
    if (s.body) {
        for (const Collider* c : PhysicsWorld::Impl::St(*s.body).solids) {
            bits |= 1u << (c->gameObject().layer() & 31);
        }
    }
    return bits;
}

}  // namespace

bool PhysicsWorld::Impl::MayPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const Side sa = SideOf(a), sb = SideOf(b);
    if (!sa.body && !sb.body) return false;  // scenery never reports against scenery
    return sa.body != sb.body;               // nor a body against its own colliders
}

// The rules as they stand now, asked by Dispatcher in each step and again by CollectContacts.
// Layers come first, then triggers, then the need for a dynamic body.
bool PhysicsWorld::Impl::MayTouchNow(const btCollisionObject* a, const btCollisionObject* b) const {
    const Side sa = SideOf(a), sb = SideOf(b);
    if (!sa.body && !sb.body) return false;
    if (sa.body == sb.body) return false;
    const uint32_t la = LayerBits(sa), lb = LayerBits(sb);
    bool layers = false;
    // Passes if at least one layer on one side collides with at least one on the other.
    for (int i = 0; i < 32 && !layers; ++i) {
        if ((la >> i) & 1u) layers = (layerMatrix[static_cast<size_t>(i)] & lb) != 0;
    }
    if (!layers) return false;
    if (sa.trigger || sb.trigger) return true;  // kinematic and static count for triggers
    // Two solids: only a dynamic body makes a contact (kinematic against scenery does not).
    const bool aDynamic = !sa.collider && sa.body && !sa.body->isKinematic();
    const bool bDynamic = !sb.collider && sb.body && !sb.body->isKinematic();
    return aDynamic || bDynamic;
}

// Finds the collider behind a contact point. For a compound, the child index picks the shape,
// whose user pointer was set in RebuildCompound.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == detail::kTagCollider)
        return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != detail::kTagRigidbody) return nullptr;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = compound->getNumChildShapes();
    if (childIndex < 0 || childIndex >= n) {
        // With a single child the answer is clear even without a usable index. With several it is
        // not, so the result is null and CollectContacts skips the point.
        if (n != 1) return nullptr;
        childIndex = 0;
    }
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

// A body asleep on something that went away (moved off, switched off) falls again.
void PhysicsWorld::Impl::WakeSleepers(const PairRecord& r) {
    for (const Collider* c : {r.a, r.b}) {
        Rigidbody* rb = St(*c).body;
        // Kinematic bodies do not sleep and scenery has no body, so just a sleeping dynamic body
        // is woken.
        if (rb && St(*rb).body && !rb->isKinematic() &&
            St(*rb).body->getActivationState() == ISLAND_SLEEPING) {
            St(*rb).body->activate(true);
        }
    }
}

void PhysicsWorld::Impl::CollectContacts() {
    // Gathers the pairs of this step, then compares them with `touching` to find which began and
    // which ended. The map merges points that belong to the same pair and keeps the pairs in key
    // order.
    std::map<PairKey, PairRecord> found;
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!MayTouchNow(o0, o1)) {
            m->clearManifold();  // left over from before a rule changed; not a contact
            continue;
        }
        const bool trigger = SideOf(o0).trigger || SideOf(o1).trigger;
        const float limit = trigger ? 0.0f : kContactOffset;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet also keeps points for surfaces that are merely close. A gap of 0.005 counts
            // as touching for two solids but not for a trigger.
            if (p.getDistance() > limit) continue;
            Collider* c0 = ColliderOf(o0, p.m_index0);
            Collider* c1 = ColliderOf(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // MayTouchNow judged the whole compound, so a body with solids on several layers can
            // get here with a pair that should be ignored.
            if (!LayersCollide(c0->gameObject().layer(), c1->gameObject().layer())) continue;
            const uint64_t id0 = St(*c0).id, id1 = St(*c1).id;
            // The lower id is side a, whichever way round Bullet lists the objects, so ids (7, 3)
            // and (3, 7) share one record from step to step.
            const bool zeroIsA = id0 < id1;
            PairKey key{zeroIsA ? id0 : id1, zeroIsA ? id1 : id0, trigger};
            PairRecord& r = found[key];
            // A null `a` means the record was just created by the lookup. The velocity is set once
            // for the pair, while points are added each time round.
            if (!r.a) {
                r.key = key;
                r.a = zeroIsA ? c0 : c1;
                r.b = zeroIsA ? c1 : c0;
                const Rigidbody* ba = St(*r.a).body;
                const Rigidbody* bb = St(*r.b).body;
                // Linear velocity of the bodies, with zero for scenery. Spin is not included.
                const glm::vec3 va = ba ? St(*ba).stepVelocity : glm::vec3(0.0f);
                const glm::vec3 vb = bb ? St(*bb).stepVelocity : glm::vec3(0.0f);
                r.relativeVelocity = va - vb;
            }
            // Bullet's normal points from body 1 toward body 0.
            const glm::vec3 n = detail::ToGlm(p.m_normalWorldOnB);
            ContactPoint cp;
            cp.point =
                (detail::ToGlm(p.getPositionWorldOnA()) + detail::ToGlm(p.getPositionWorldOnB())) *
                0.5f;
            // Stored as seen by side a, so it is flipped when a is Bullet's body 1. DeliverEnter
            // turns it round for side b.
            cp.normal = zeroIsA ? n : -n;
            cp.separation = p.getDistance();
            cp.thisCollider = r.a;
            cp.otherCollider = r.b;
            r.points.push_back(cp);
        }
    }

    std::vector<PairRecord> next;
    next.reserve(found.size());
    // The map yields its pairs in key order, so `next` is sorted as the merge below and the next
    // step need.
    for (auto& [key, r] : found) next.push_back(std::move(r));
    size_t i = 0, j = 0;
    // Walks both sorted lists together. With old pairs 1-2 and 3-4 and new pairs 3-4 and 5-6, 1-2
    // has ended, 3-4 goes on and 5-6 begins.
    while (i < touching.size() || j < next.size()) {
        if (j == next.size() || (i < touching.size() && touching[i].key < next[j].key)) {
            // A pair that began and ended between two deliveries was never reported, so it gets no
            // exit.
            if (touching[i].entered)
                ends.push_back({touching[i].key, touching[i].a, touching[i].b});
            WakeSleepers(touching[i]);
            ++i;
        } else if (i == touching.size() || next[j].key < touching[i].key) {
            enters.push_back(next[j].key);
            ++j;
        } else {
            // Carries over whether the enter was delivered. Losing it would suppress the exit
            // later.
            next[j].entered = touching[i].entered;
            ++i;
            ++j;
        }
    }
    touching = std::move(next);
}

// ---------------------------------------------------------------------------------------
// Delivery

bool PhysicsWorld::Impl::Alive(const Collider* c, uint64_t id) const {
    auto it = live.find(id);
    // The pointer is compared as well as the id, since Reset hands out the ids anew and an old
    // record could name another collider.
    return it != live.end() && it->second == c;
}

// Calls `fn` on every component of the collider's object and, when the collider sits on a
// child of its body, of the body's object. Stops as soon as either collider is gone.
template <class Fn>
void PhysicsWorld::Impl::SendTo(Collider* self, uint64_t selfId, Collider* other, uint64_t otherId,
                                Fn&& fn) {
    if (!Alive(self, selfId) || !Alive(other, otherId)) return;
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) {
        targets[1] = &rb->gameObject();
    }
    for (GameObject* obj : targets) {
        // An object that is being destroyed or is inactive gets no callbacks, but the other target
        // may still get them.
        if (!obj || !GameObject::IsAlive(obj) || obj->destroying() || !obj->activeInHierarchy()) {
            continue;
        }
        // Goes by index and reads the size again each time, because a callback may add components
        // or destroy the object, which would break an iterator.
        for (size_t k = 0; k < obj->components().size(); ++k) {
            if (!Alive(self, selfId) || !Alive(other, otherId) || !GameObject::IsAlive(obj)) return;
            fn(*obj->components()[k]);
        }
    }
}

void PhysicsWorld::Impl::DeliverEnter(const PairRecord& r) {
    if (r.key.trigger) {
        SendTo(r.a, r.key.a, r.b, r.key.b, [&](Component& c) { c.OnTriggerEnter(*r.b); });
        // If the first round destroyed either collider, SendTo finds that out and this one does
        // nothing.
        SendTo(r.b, r.key.b, r.a, r.key.a, [&](Component& c) { c.OnTriggerEnter(*r.a); });
        return;
    }
    Collision seenByA;
    seenByA.collider = r.b;
    seenByA.gameObject = &r.b->gameObject();
    seenByA.rigidbody = r.b->attachedRigidbody();
    seenByA.thisCollider = r.a;
    seenByA.relativeVelocity = r.relativeVelocity;
    seenByA.contacts = r.points;
    SendTo(r.a, r.key.a, r.b, r.key.b, [&](Component& c) { c.OnCollisionEnter(seenByA); });
    // The lines below follow both pointers before SendTo could check them, so the check is
    // repeated here.
    if (!Alive(r.a, r.key.a) || !Alive(r.b, r.key.b)) return;

    Collision seenByB;
    seenByB.collider = r.a;
    seenByB.gameObject = &r.a->gameObject();
    seenByB.rigidbody = r.a->attachedRigidbody();
    seenByB.thisCollider = r.b;
    // Each side sees its own velocity minus the other's. If a moves at (3, 0, 0) into a resting b,
    // a gets (3, 0, 0) and b gets (-3, 0, 0).
    seenByB.relativeVelocity = -r.relativeVelocity;
    seenByB.contacts = r.points;
    for (ContactPoint& p : seenByB.contacts) {
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
    }
    SendTo(r.b, r.key.b, r.a, r.key.a, [&](Component& c) { c.OnCollisionEnter(seenByB); });
}

void PhysicsWorld::Impl::DeliverExit(const PairEnd& e) {
    // An end may have waited since an earlier step, so both colliders are checked before their
    // objects are read.
    if (!Alive(e.a, e.key.a) || !Alive(e.b, e.key.b)) return;
    if (e.key.trigger) {
        SendTo(e.a, e.key.a, e.b, e.key.b, [&](Component& c) { c.OnTriggerExit(*e.b); });
        SendTo(e.b, e.key.b, e.a, e.key.a, [&](Component& c) { c.OnTriggerExit(*e.a); });
        return;
    }
    // The contact list stays empty and the relative velocity zero, as an exit has neither.
    Collision seenByA;
    seenByA.collider = e.b;
    seenByA.gameObject = &e.b->gameObject();
    seenByA.rigidbody = e.b->attachedRigidbody();
    seenByA.thisCollider = e.a;
    SendTo(e.a, e.key.a, e.b, e.key.b, [&](Component& c) { c.OnCollisionExit(seenByA); });
    if (!Alive(e.a, e.key.a) || !Alive(e.b, e.key.b)) return;
    Collision seenByB;
    seenByB.collider = e.a;
    seenByB.gameObject = &e.a->gameObject();
    seenByB.rigidbody = e.a->attachedRigidbody();
    seenByB.thisCollider = e.b;
    SendTo(e.b, e.key.b, e.a, e.key.a, [&](Component& c) { c.OnCollisionExit(seenByB); });
}

void PhysicsWorld::Impl::Dispatch() {
    // Everything is copied out first: callbacks may switch colliders off, destroy objects
    // or start new contacts' bookkeeping while we deliver.
    auto deliverPending = [&] {
        std::vector<PairEnd> pending;
        // The swap empties the queue first, so ends added by these callbacks wait for the next
        // call and do not disturb this loop.
        pending.swap(pendingEnds);
        for (const PairEnd& e : pending) DeliverExit(e);
    };
    deliverPending();  // colliders switched off since the last delivery

    std::vector<PairKey> begun;
    begun.swap(enters);
    for (const PairKey& key : begun) {
        // Searched again for each key, because the callback before may have removed records from
        // `touching`.
        auto it = std::lower_bound(touching.begin(), touching.end(), key,
                                   [](const PairRecord& r, const PairKey& k) { return r.key < k; });
        // Skips a pair that has ended since it was queued, and one whose enter has already gone
        // out.
        if (it == touching.end() || !(it->key == key) || it->entered) continue;
        // Set before the callbacks run: if one of them switches a collider off, RemoveCollider
        // sees an entered pair and queues the matching exit.
        it->entered = true;
        // A copy, because a callback may erase the record while it is being delivered.
        const PairRecord copy = *it;
        DeliverEnter(copy);
    }

    std::vector<PairEnd> ended;
    ended.swap(ends);
    for (const PairEnd& e : ended) DeliverExit(e);

    deliverPending();  // colliders switched off by the callbacks above
}

// ---------------------------------------------------------------------------------------
// Queries

void PhysicsWorld::Impl::AppendColliders(const btCollisionObject* o,
                                         std::vector<Collider*>& out) const {
    if (o->getUserIndex() == detail::kTagCollider) {
        out.push_back(static_cast<Collider*>(o->getUserPointer()));
    } else if (o->getUserIndex() == detail::kTagRigidbody) {
        const auto& bs = St(*static_cast<Rigidbody*>(o->getUserPointer()));
        // Bullet knows just the bounds of the whole body here, so all its solids are offered and
        // the caller tests each one exactly.
        out.insert(out.end(), bs.solids.begin(), bs.solids.end());
    }
}

void PhysicsWorld::Impl::CollectInBox(const glm::vec3& min, const glm::vec3& max,
                                      std::vector<Collider*>& out) {
    struct Callback final : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            // Returning true asks for the remaining objects too.
            return true;
        }
    } cb;
    // Reads the stored bounds as they are, so the caller has to run Sync first.
    broadphase->aabbTest(detail::ToBt(min), detail::ToBt(max), cb);
    for (const btCollisionObject* o : cb.objects) AppendColliders(o, out);
}

void PhysicsWorld::Impl::CollectOnRay(const glm::vec3& from, const glm::vec3& to,
                                      std::vector<Collider*>& out) {
    struct Callback final : btBroadphaseRayCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } cb;
    const btVector3 f = detail::ToBt(from), t = detail::ToBt(to);
    btVector3 dir = t - f;
    const float len = dir.length();
    // A segment without length has no direction to divide by, so it finds nothing.
    if (len <= 0.0f) return;
    dir /= len;
    for (int i = 0; i < 3; ++i) {
        // Bullet's box test multiplies by the inverse direction. An axis the ray does not move
        // along gets a very large number in place of a division by zero.
        cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    // The direction has unit length, so the limit is the plain length of the segment.
    cb.m_lambda_max = len;
    broadphase->rayTest(f, t, cb);
    for (const btCollisionObject* o : cb.objects) AppendColliders(o, out);
}

// Measures to the farther side of the world's bounds on each axis, which no corner exceeds, and
// adds 1 as slack. From the origin, with bounds (-10, -1, -10) to (10, 5, 10), this is the length
// of (10, 5, 10), which is 15, plus 1.
float PhysicsWorld::Impl::RayReach(const glm::vec3& origin) const {
    btVector3 mn, mx;
    broadphase->getBroadphaseAabb(mn, mx);
    const glm::vec3 far =
        glm::max(glm::abs(origin - detail::ToGlm(mn)), glm::abs(origin - detail::ToGlm(mx)));
    return glm::length(far) + 1.0f;
}

}  // namespace vel
