// Exact geometry of box, sphere and capsule colliders in world space, used by ray casts,
// sphere overlaps and bounds (no Bullet here: queries stay independent of its margins).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vel::detail {

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape after its object's scale was applied, posed in the world.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere, capsule
    float halfHeight = 0.0f;      // capsule: half length of the straight part
    int axis = 1;                 // capsule: 0 x, 1 y, 2 z (local)
};

// Smallest size a scaled shape keeps, so a zero scale still gives a valid shape.
inline constexpr float kMinShapeSize = 1e-4f;

// Distance from `p` to the surface; negative inside.
[[nodiscard]] float SignedDistance(const WorldShape& s, const glm::vec3& p);

// First entry of the ray (unit `dir`) into the shape within `maxDistance`. A ray that
// starts inside the shape does not hit it.
[[nodiscard]] bool RayShape(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir,
                            float maxDistance, float& distance, glm::vec3& normal);

// World-axis box around the shape.
void ShapeAabb(const WorldShape& s, glm::vec3& min, glm::vec3& max);

// Volume, for the centre of mass of a body with several colliders.
[[nodiscard]] float ShapeVolume(const WorldShape& s);

}  // namespace vel::detail
