// Procedural meshes: every piece of the game's art is built from these shapes in code.
#pragma once

#include "platform/render/Mesh.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class MeshFactory {
public:
    // Centred on the origin. Flat-shaded faces (one normal per face) for the low-poly look.
    static MeshPtr Box(const glm::vec3& size = glm::vec3(1.0f));
    // A box whose edges are bevelled by `radius` (clamped to half the smallest side),
    // with `segments` steps around each rounded edge.
    static MeshPtr RoundedBox(const glm::vec3& size, float radius, int segments = 2);
    // Axis along y, centred; `sides` >= 3. Smooth sides unless `flat`.
    static MeshPtr Cylinder(float radius, float height, int sides = 12, bool flat = false);
    // Axis along y, total height including both caps (>= 2 * radius), centred.
    static MeshPtr Capsule(float radius, float height, int sides = 10, int rings = 3);
    static MeshPtr Sphere(float radius, int sides = 12, int rings = 8);
    // Axis along y, centred: a cone (`radiusTop` 0) or a cut cone, with its caps.
    static MeshPtr Cone(float radius, float radiusTop, float height, int sides = 12,
                        bool flat = false);
    // A ring around y in the xz plane: `radius` to the middle of the tube, `tube` its radius.
    // `arcDegrees` below 360 leaves an open arc (a horseshoe) from +x towards +z, its ends
    // closed by flat caps.
    static MeshPtr Torus(float radius, float tube, int sides = 16, int tubeSides = 8,
                         float arcDegrees = 360.0f);
    // A surface of revolution around y: `profile` lists (radius, y) points from bottom to
    // top; a point of radius 0 closes the surface there. Smooth shading along the profile.
    static MeshPtr Lathe(const std::vector<glm::vec2>& profile, int sides = 12);
    // In the xz plane facing +y, centred; uv 0..1 across.
    static MeshPtr Plane(float width, float depth, int cellsX = 1, int cellsZ = 1);
    // A closed 2-D outline in the xy plane (any winding, simple polygon) extruded along z
    // by `depth`, centred on z; caps are triangulated by ear clipping.
    static MeshPtr Extrude(const std::vector<glm::vec2>& outline, float depth);
};

}  // namespace vel
