// Scene-file readers for the render components, and the shared meshes and materials
// that scene files name.
#pragma once

#include "platform/io/JsonFwd.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"

#include <string>

namespace vel {

// Registers "MeshRenderer", "Camera", "Light", "ParticleSystem" and "BlobShadow" with
// ComponentTypes (safe to call more than once).
//   MeshRenderer: {"mesh": {"shape": "box", "size": [x, y, z]} | "roundedBox" (size,
//                  radius, segments) | "cylinder" (radius, height, sides, flat) |
//                  "capsule" (radius, height, sides) | "sphere" (radius, sides, rings) |
//                  "plane" (width, depth) | "extrude" (outline [[x, y], ...], depth),
//                  "material": "Name" | {material fields}, "enabled": true}
//   Camera: fov, near, far, viewport [x, y, w, h], clearColor, clearMode ("color",
//           "depth", "nothing"), cullingMask [layer names], depth
//   Light: color, intensity (direction: the object's forward axis)
//   ParticleSystem: duration, looping, playOnAwake, rate, bursts [[time, count]],
//                   maxParticles, lifetime [min, max], speed [min, max], cone, radius,
//                   size [start, end], colorStart, colorEnd, gravity, worldSpace, material
//   BlobShadow: radius, opacity, fadeHeight, groundY
void RegisterRenderComponents();

// Named materials that scene files refer to; identical inline descriptions and mesh
// descriptions share one object, so they batch together.
class RenderAssets {
  public:
    // Material fields: color, emission, transparent, unlit, fog, doubleSided, softDisc.
    // Throws std::runtime_error with `path` on a bad field.
    static MaterialPtr ReadMaterial(const Json& j, const std::string& path);
    static MeshPtr ReadMesh(const Json& j, const std::string& path);
    static void DefineMaterial(const std::string& name, MaterialPtr material);
    [[nodiscard]] static MaterialPtr FindMaterial(const std::string& name);
    // Reads {"Name": {material fields}, ...} into the named materials.
    static void DefineMaterials(const Json& j, const std::string& path);
    static void Clear();
};

struct RenderSettings;

// Reads a "render" settings block: ambientSky, ambientGround, fog, fogColor, fogStart,
// fogEnd, curvedWorld, curveDown, curveSide, shadowGroundY, sky, skyTop, skyHorizon,
// hazeColor, hazeHeight, sunElevation, sunAzimuth, sunColor, sunSize, sunGlow. Keys it
// does not name are refused. The first form writes the scene-wide settings.
void ReadRenderSettings(const Json& j, const std::string& path);
void ReadRenderSettings(const Json& j, const std::string& path, RenderSettings& into);

}  // namespace vel
