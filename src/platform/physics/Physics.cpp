// World queries: ray casts and sphere overlaps, exact against the colliders' shapes.
#include "platform/physics/Physics.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/detail/PhysicsInternals.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Ray {
    glm::vec3 origin, dir;
    float maxDistance;
};

// Checks the arguments and brings the world up to date; false when nothing can be hit.
bool PrepareRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, Ray& ray) {
    const float len = glm::length(direction);
    // Written as a negated comparison so that a NaN length is refused along with a zero one.
    if (!Finite(origin) || !Finite(direction) || !(len > 1e-12f)) {
        log::Warn("Physics", "ray cast ignored: origin ({}, {}, {}) direction ({}, {}, {})",
                  origin.x, origin.y, origin.z, direction.x, direction.y, direction.z);
        return false;
    }
    if (!(maxDistance > 0.0f)) return false;  // also NaN
    // Unit length makes the hit distances world distances: a direction of (0, 0, 5) becomes (0, 0,
    // 1).
    ray = {origin, direction / len, maxDistance};
    // Must run before candidates are gathered, because the broad phase finds colliders by their
    // stored bounds.
    PhysicsWorld::Get().impl().Sync();
    return true;
}

// Every collider hit by the ray that passes the filters, one hit each.
std::vector<RaycastHit> CastRay(const Ray& ray, uint32_t layerMask, bool hitTriggers) {
    auto& w = PhysicsWorld::Get().impl();
    // Bullet's broad phase needs a finite segment: long enough to leave the world.
    const float reach = std::min(ray.maxDistance, w.RayReach(ray.origin));
    std::vector<Collider*> candidates;
    // Candidates come from bounding boxes alone, so many may be near misses. RayShape below makes
    // the exact test.
    w.CollectOnRay(ray.origin, ray.origin + ray.dir * reach, candidates);
    std::vector<RaycastHit> hits;
    for (Collider* c : candidates) {
        // The & 31 keeps the shift in range. A collider on layer 3 passes a mask of 8, since 8 >>
        // 3 leaves bit 0 set.
        if (!((layerMask >> (c->gameObject().layer() & 31)) & 1u)) continue;
        if (c->isTrigger() && !hitTriggers) continue;
        RaycastHit h;
        // The shape is built from the Transform, and the caller's maxDistance is the limit here,
        // not the shortened reach used for the broad phase.
        if (!detail::RayShape(PhysicsWorld::Impl::ShapeOf(*c), ray.origin, ray.dir, ray.maxDistance,
                              h.distance, h.normal)) {
            continue;
        }
        h.point = ray.origin + ray.dir * h.distance;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.gameObject = &c->gameObject();
        hits.push_back(h);
    }
    // Equal distances fall back to the collider id, so the result does not depend on the order in
    // which Bullet lists the candidates.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return PhysicsWorld::Impl::St(*a.collider).id < PhysicsWorld::Impl::St(*b.collider).id;
    });
    return hits;
}

}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask, bool hitTriggers) {
    Ray ray;
    if (!PrepareRay(origin, direction, maxDistance, ray)) return false;
    const std::vector<RaycastHit> hits = CastRay(ray, layerMask, hitTriggers);
    if (hits.empty()) return false;
    // CastRay returns its hits sorted, so the first is the closest. On a miss `hit` keeps the
    // caller's value.
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, bool hitTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) {
    Ray ray;
    if (!PrepareRay(origin, direction, maxDistance, ray)) return {};
    return CastRay(ray, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius,
                                              uint32_t layerMask) {
    // A radius of 0 is accepted and tests a single point. NaN fails the >= test and is refused.
    if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) {
        log::Warn("Physics", "sphere overlap ignored: centre ({}, {}, {}) radius {}", center.x,
                  center.y, center.z, radius);
        return {};
    }
    auto& w = PhysicsWorld::Get().impl();
    w.Sync();
    std::vector<Collider*> candidates;
    // The box encloses the sphere, so its corners reach further. With radius 1 at the origin,
    // (0.9, 0.9, 0.9) is in the box but about 1.56 away; the distance test below drops such cases.
    w.CollectInBox(center - glm::vec3(radius), center + glm::vec3(radius), candidates);
    std::vector<Collider*> out;
    for (Collider* c : candidates) {
        if (!((layerMask >> (c->gameObject().layer() & 31)) & 1u)) continue;
        // The distance is negative inside a collider, so one that encloses the whole centre passes
        // even with radius 0.
        if (detail::SignedDistance(PhysicsWorld::Impl::ShapeOf(*c), center) <= radius) {
            out.push_back(c);
        }
    }
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return PhysicsWorld::Impl::St(*a).id < PhysicsWorld::Impl::St(*b).id;
    });
    return out;
}

}  // namespace vel
