// Exact distance, ray and bounds tests for the three collider shapes.
#include "platform/physics/detail/ShapeGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vel::detail {
namespace {

// Answers distance, ray, bounds and volume questions for a posed box, sphere or capsule. The
// distance and ray tests first move their input into the shape's own frame with the inverse
// rotation, which keeps lengths, so local distances are also world distances. Capsules are then
// turned so their axis is y. The ray test relies on the signed distance to reject origins inside
// the shape.
constexpr float kPi = 3.14159265358979f;

// Capsule math is written for a y axis; these swap the capsule's axis into y and back.
glm::vec3 ToCapsuleFrame(const glm::vec3& v, int axis) {
    // Swapping two components is its own inverse, so the same function maps both ways; lengths and
    // dot products are unchanged.
    if (axis == 0) return {v.y, v.x, v.z};
    if (axis == 2) return {v.x, v.z, v.y};
    return v;
}
glm::vec3 FromCapsuleFrame(const glm::vec3& v, int axis) {
    return ToCapsuleFrame(v, axis);
}

// Entry distance of a ray into a sphere at the origin; false when it misses.
bool RaySphereLocal(const glm::vec3& o, const glm::vec3& d, float r, float& t) {
    // With unit `d` the quadratic's leading term is 1. For o = (0, 0, -5), d = (0, 0, 1), r = 1: b
    // = -5, c = 24, disc = 1, so t = 5 - 1 = 4.
    const float b = glm::dot(o, d);
    const float c = glm::dot(o, o) - r * r;
    // Outside the sphere and heading away: both roots lie behind the origin, and the clamp below
    // would turn them into a hit at 0.
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

}  // namespace

float SignedDistance(const WorldShape& s, const glm::vec3& p) {
    const glm::vec3 local = glm::inverse(s.rotation) * (p - s.position);
    switch (s.kind) {
        case ShapeKind::Box: {
            // Per axis, how far the point lies beyond the face. With half extents 0.5, local (2,
            // 0, 0) gives q = (1.5, -0.5, -0.5) and distance 1.5; the centre gives -0.5, from
            // `inside` alone.
            const glm::vec3 q = glm::abs(local) - s.halfExtents;
            const float outside = glm::length(glm::max(q, glm::vec3(0.0f)));
            const float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
            return outside + inside;
        }
        case ShapeKind::Sphere:
            return glm::length(local) - s.radius;
        case ShapeKind::Capsule: {
            glm::vec3 c = ToCapsuleFrame(local, s.axis);
            // Subtracts the nearest point of the core segment, leaving a sphere test. `halfHeight`
            // must not be negative, or the clamp bounds would be reversed.
            c.y -= std::clamp(c.y, -s.halfHeight, s.halfHeight);
            return glm::length(c) - s.radius;
        }
    }
    return std::numeric_limits<float>::infinity();
}

bool RayShape(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
              float& distance, glm::vec3& normal) {
    // Strictly negative, so an origin exactly on the surface still goes on to the tests below.
    if (SignedDistance(s, origin) < 0.0f) return false;
    const glm::quat inv = glm::inverse(s.rotation);
    const glm::vec3 o = inv * (origin - s.position);
    const glm::vec3 d = inv * dir;
    float t = 0.0f;
    glm::vec3 n{0.0f};

    switch (s.kind) {
        case ShapeKind::Box: {
            float tNear = -std::numeric_limits<float>::infinity();
            float tFar = std::numeric_limits<float>::infinity();
            int hitAxis = -1;
            for (int i = 0; i < 3; ++i) {
                const float h = s.halfExtents[i];
                // Parallel to this pair of faces: dividing would blow up, and the ray can only hit
                // if it already runs between them.
                if (std::abs(d[i]) < 1e-12f) {
                    if (o[i] < -h || o[i] > h) return false;
                    continue;
                }
                float t1 = (-h - o[i]) / d[i];
                float t2 = (h - o[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                // The last slab entered is where the ray enters the box, so its axis gives the
                // normal. With h = 0.5, o.z = -3 and d.z = 1, t1 = 2.5 and the normal is -z.
                if (t1 > tNear) {
                    tNear = t1;
                    hitAxis = i;
                }
                tFar = std::min(tFar, t2);
                if (tNear > tFar) return false;
            }
            if (hitAxis < 0 || tFar < 0.0f) return false;
            t = std::max(tNear, 0.0f);
            n[hitAxis] = d[hitAxis] > 0.0f ? -1.0f : 1.0f;
            break;
        }
        case ShapeKind::Sphere: {
            if (!RaySphereLocal(o, d, s.radius, t)) return false;
            n = (o + d * t) / s.radius;
            break;
        }
        case ShapeKind::Capsule: {
            // The capsule is a cylinder side plus two end spheres; from outside, the first
            // entry into the union is the earliest entry into any of the three.
            const glm::vec3 co = ToCapsuleFrame(o, s.axis);
            const glm::vec3 cd = ToCapsuleFrame(d, s.axis);
            const float r = s.radius, hh = s.halfHeight;
            bool found = false;
            glm::vec3 cn{0.0f};
            const float a = cd.x * cd.x + cd.z * cd.z;
            // A ray along the axis never crosses the side, and `a` near zero would spoil the
            // division; the end spheres decide.
            if (a > 1e-12f) {
                const float b = co.x * cd.x + co.z * cd.z;
                const float c = co.x * co.x + co.z * co.z - r * r;
                const float disc = b * b - a * c;
                if (disc >= 0.0f) {
                    const float tc = std::max(0.0f, (-b - std::sqrt(disc)) / a);
                    const float y = co.y + cd.y * tc;
                    // The quadratic describes an endless cylinder, so an entry beyond the straight
                    // part is left to the end spheres.
                    if (y >= -hh && y <= hh) {
                        found = true;
                        t = tc;
                        cn = glm::vec3(co.x + cd.x * tc, 0.0f, co.z + cd.z * tc) / r;
                    }
                }
            }
            for (float endY : {hh, -hh}) {
                const glm::vec3 oc = co - glm::vec3(0.0f, endY, 0.0f);
                float ts = 0.0f;
                if (RaySphereLocal(oc, cd, r, ts) && (!found || ts < t)) {
                    found = true;
                    t = ts;
                    cn = (oc + cd * ts) / r;
                }
            }
            if (!found) return false;
            n = FromCapsuleFrame(cn, s.axis);
            break;
        }
    }
    // The outputs are written only on a hit; one at exactly `maxDistance` counts.
    if (t > maxDistance) return false;
    distance = t;
    normal = glm::normalize(s.rotation * n);
    return true;
}

void ShapeAabb(const WorldShape& s, glm::vec3& min, glm::vec3& max) {
    glm::vec3 ext{0.0f};
    switch (s.kind) {
        case ShapeKind::Box: {
            const glm::mat3 r = glm::mat3_cast(s.rotation);
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    // glm indexes by column first, so r[col][row] is local axis `col` along world
                    // axis `row`. A unit cube turned 45 degrees about y gets x extent 0.354 +
                    // 0.354 = 0.707.
                    ext[row] += std::abs(r[col][row]) * s.halfExtents[col];
                }
            }
            break;
        }
        case ShapeKind::Sphere:
            ext = glm::vec3(s.radius);
            break;
        case ShapeKind::Capsule: {
            glm::vec3 axis{0.0f};
            axis[s.axis] = 1.0f;
            // The core segment's reach along each world axis, padded by the radius.
            ext = glm::abs(s.rotation * axis) * s.halfHeight + glm::vec3(s.radius);
            break;
        }
    }
    min = s.position - ext;
    max = s.position + ext;
}

float ShapeVolume(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Box:
            return 8.0f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ShapeKind::Sphere:
            return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
        case ShapeKind::Capsule:
            // The two end caps make one full sphere; the cylinder between them is 2 * halfHeight
            // long.
            return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius +
                   kPi * s.radius * s.radius * 2.0f * s.halfHeight;
    }
    return 0.0f;
}

}  // namespace vel::detail
