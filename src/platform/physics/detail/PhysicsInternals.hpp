// Inside the physics module: Bullet objects behind colliders and bodies, and the world's
// state. Only the module's .cpp files include this (it pulls in Bullet).
#pragma once

#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/detail/ShapeGeometry.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vel {
class Collider;
class Rigidbody;
class Transform;
}  // namespace vel

namespace vel::detail {

// Every Bullet object and compound child carries one of these tags in its user index, with
// the matching pointer in its user pointer.
inline constexpr int kTagCollider = 0x56434F4C;   // a Collider with its own Bullet object
inline constexpr int kTagRigidbody = 0x56524942;  // a Rigidbody's btRigidBody

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

struct ColliderState {
    Collider* owner = nullptr;
    const Transform* transform = nullptr;  // the owner's, cached for the per-query check
    uint64_t id = 0;            // stable for the collider's life; orders pairs and results
    bool inWorld = false;       // between OnEnable and OnDisable
    bool dirty = true;          // the Bullet side must be rebuilt before the next use
    Rigidbody* body = nullptr;  // the body it moves with, when bound
    bool inCompound = false;    // a solid collider of `body`: one child of its compound
    // Own Bullet object: scenery, or a trigger riding on a body.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    bool builtTrigger = false;
    WorldShape built;                   // the shape as last handed to Bullet
    uint64_t version = 0;               // Transform version seen at the last sync
    const Transform* parent = nullptr;  // parent at the last sync (re-binding on change)
};

struct BodyState {
    Rigidbody* owner = nullptr;
    const Transform* transform = nullptr;
    uint64_t id = 0;
    bool inWorld = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<Collider*> solids;    // compound children, by collider id
    std::vector<Collider*> triggers;  // own objects that ride on the body
    btVector3 com{0, 0, 0};           // centre of mass in the object's rigid frame
    bool compoundDirty = true;
    uint64_t version = 0;          // Transform version seen at the last sync
    glm::vec3 stepVelocity{0.0f};  // velocity going into the last step
};

struct PairKey {
    uint64_t a = 0, b = 0;  // collider ids, a < b
    bool trigger = false;
    friend bool operator<(const PairKey& l, const PairKey& r) {
        if (l.a != r.a) return l.a < r.a;
        if (l.b != r.b) return l.b < r.b;
        return l.trigger < r.trigger;
    }
    friend bool operator==(const PairKey& l, const PairKey& r) {
        return l.a == r.a && l.b == r.b && l.trigger == r.trigger;
    }
};

// Two colliders touching after a step, seen from `a` (the lower id).
struct PairRecord {
    PairKey key;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool entered = false;  // the enter callbacks went out
    glm::vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> points;
};

struct PairEnd {
    PairKey key;
    Collider* a = nullptr;
    Collider* b = nullptr;
};

class Dispatcher;
class PairFilter;

}  // namespace vel::detail

namespace vel {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();
    void Build();     // a fresh Bullet world
    void Teardown();  // every Bullet object gone; component states kept

    // Registration, from the components' hooks.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool destroyed);
    void ForgetCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void ApplyBodySettings(Rigidbody& rb);

    void Sync();
    void Step(float dt);
    void Dispatch();

    // Pieces of Sync.
    void RefreshBindings();
    void Bind(Collider& c, Rigidbody* body);
    void Unbind(Collider& c);
    void SyncCollider(Collider& c);
    void BuildOwnObject(Collider& c);
    void DropOwnObject(Collider& c);
    void RebuildCompound(Rigidbody& rb);
    void PlaceBodyFromTransform(Rigidbody& rb, bool teleport);
    void WriteBack();
    void CollectContacts();
    void WakeSleepers(const detail::PairRecord& r);

    // Pair rules, shared by Bullet's callbacks and the contact collection.
    [[nodiscard]] bool MayPair(const btCollisionObject* a, const btCollisionObject* b) const;
    [[nodiscard]] bool MayTouchNow(const btCollisionObject* a, const btCollisionObject* b) const;
    [[nodiscard]] bool LayersCollide(int la, int lb) const {
        return (layerMatrix[static_cast<size_t>(la & 31)] >> (lb & 31)) & 1u;
    }
    [[nodiscard]] Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;

    // Delivery.
    void DeliverEnter(const detail::PairRecord& r);
    void DeliverExit(const detail::PairEnd& e);
    [[nodiscard]] bool Alive(const Collider* c, uint64_t id) const;
    template <class Fn>
    void SendTo(Collider* self, uint64_t selfId, Collider* other, uint64_t otherId, Fn&& fn);

    // Queries: candidates whose broad-phase boxes touch the box or the ray segment.
    void CollectInBox(const glm::vec3& min, const glm::vec3& max, std::vector<Collider*>& out);
    void CollectOnRay(const glm::vec3& from, const glm::vec3& to, std::vector<Collider*>& out);
    // A finite ray length that reaches past everything in the world from `origin`.
    [[nodiscard]] float RayReach(const glm::vec3& origin) const;
    void AppendColliders(const btCollisionObject* o, std::vector<Collider*>& out) const;

    [[nodiscard]] Rigidbody* FindBody(const Collider& c) const;
    void CreateBulletBody(Rigidbody& rb);

    // The components' insides, for the rest of the module.
    static detail::ColliderState& St(const Collider& c);
    static detail::BodyState& St(const Rigidbody& rb);
    static detail::WorldShape ShapeOf(const Collider& c);
    static bool RelativeShape(const Collider& c, const Rigidbody& rb, detail::WorldShape& out);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<detail::Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<detail::PairFilter> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> layerMatrix{};
    std::vector<Collider*> colliders;  // in the world, in order of entry
    std::vector<Rigidbody*> bodies;
    std::unordered_map<uint64_t, Collider*> live;  // every collider with a state, by id
    uint64_t nextColliderId = 1;
    uint64_t nextBodyId = 1;
    bool bindingsDirty = false;

    std::vector<detail::PairRecord> touching;  // by key
    std::vector<detail::PairKey> enters;       // begun in the last step
    std::vector<detail::PairEnd> ends;         // ended in the last step
    std::vector<detail::PairEnd> pendingEnds;  // ended by a collider leaving the world
    long steps = 0;
};

}  // namespace vel
