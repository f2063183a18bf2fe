// Scene-file readers of the render components, with shared meshes and materials.
#include "platform/render/RenderComponents.hpp"

#include "platform/core/ComponentFields.hpp"
#include "platform/core/Layers.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderSettings.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace vel {
namespace {

// Turns JSON descriptions into materials, meshes, render settings and registered component
// readers. Three function-local maps hold the shared state: materials by name, and inline
// materials and meshes by the text of their description, until RenderAssets::Clear empties them.
// The small readers take a key, a default and a path, and report a bad value by throwing with that
// path; for components read through Guarded, Guard turns this into a DataError that also names the
// scene file. A named material has to be defined before anything refers to it by string, because a
// failed lookup throws at once.
std::map<std::string, MaterialPtr>& Named() {
    static std::map<std::string, MaterialPtr> m;
    return m;
}
std::map<std::string, MaterialPtr>& InlineMaterials() {
    static std::map<std::string, MaterialPtr> m;
    return m;
}
std::map<std::string, MeshPtr>& Meshes() {
    static std::map<std::string, MeshPtr> m;
    return m;
}

// Being noreturn, it can end a branch in a function that returns a value. Callers extend the path
// with the key or index at fault, so a message reads like "path/profile/1: expected ...".
[[noreturn]] void Bad(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

// Only an absent key gives the default. A key that is present with another type, null included,
// throws instead of being quietly replaced. Callers that need an integer cast the result, which
// drops the fraction: 7.9 becomes 7.
float Num(const Json& j, const char* key, float def, const std::string& path) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) Bad(path + "/" + key, "expected a number");
    return j[key].get<float>();
}
bool Flag(const Json& j, const char* key, bool def, const std::string& path) {
    if (!j.contains(key)) return def;
    if (!j[key].is_boolean()) Bad(path + "/" + key, "expected true or false");
    return j[key].get<bool>();
}
// Reads `n` components into a vec4, whatever the count the caller wants; components beyond `n`
// come from `def` for a list. Colours may also be written as hex strings, which yield values from
// 0 to 1, while list numbers are taken as they are, without clamping.
glm::vec4 Vec(const Json& j, const char* key, glm::vec4 def, size_t n, const std::string& path) {
    if (!j.contains(key)) return def;
    const Json& v = j[key];
    // Strings count as colours only from three components up. For a pair such as [min, max] a
    // string falls through to the list check and is refused there.
    if (v.is_string() && n >= 3) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            Bad(path + "/" + key, "expected \"#rrggbb\"");
        // Starts at 1 so that "#rrggbb" read as four components comes out opaque.
        glm::vec4 c(1.0f);
        try {
            // Each step takes two digits after the '#'. With "#ff8000", i = 0, 2, 4 read "ff",
            // "80", "00" into c[0] to c[2], giving 1, 0.502 and 0; i = 6 fails the test because 7
            // < 7 is false. Nine characters allow i = 6 as well, which fills alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                c[int(i / 2)] = float(std::stoi(s.substr(i + 1, 2), nullptr, 16)) / 255.0f;
            }
        } catch (const std::exception&) {
            // std::stoi throws when it finds no digits to convert; catching that here replaces its
            // bare message with one that shows the path and the whole string.
            Bad(path + "/" + key, "bad hex colour \"" + s + "\"");
        }
        // A three-component read ignores the alpha digits of "#rrggbbaa" and keeps the default's
        // fourth component, as a three-number list does.
        if (n == 3) c.w = def.w;
        return c;
    }
    // Four-component values may leave out the last number, so n = 4 accepts three or four entries;
    // other counts must match exactly. A left-out fourth number keeps the default's value, because
    // `out` starts as a copy of `def`.
    if (!v.is_array() || v.size() < n - (n == 4 ? 1 : 0) || v.size() > n)
        Bad(path + "/" + key, "expected a list of " + std::to_string(n) + " numbers");
    glm::vec4 out = def;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) Bad(path + "/" + key + "/" + std::to_string(i), "expected a number");
        out[int(i)] = v[i].get<float>();
    }
    return out;
}

// Runs `f` and gives plain errors the scene file's name. It is needed around any component reader
// that calls ReadMesh, ReadMaterial or Vec, since those know the path within the document but not
// the file.
template <class F>
void Guard(const FieldReader& r, F&& f) {
    try {
        f();
    } catch (const DataError&) {
        // This handler has to stand before the general one: handlers are tried in order, and a
        // DataError should pass through unchanged rather than be wrapped again.
        throw;
    } catch (const std::exception& e) {
        throw DataError(r.scene().file() + ": " + e.what());
    }
}

}  // namespace

// A string is a reference and must name a defined material; an object is an inline description.
// Both return a shared pointer, so changing the returned material changes it for everything that
// uses the same name or description.
MaterialPtr RenderAssets::ReadMaterial(const Json& j, const std::string& path) {
    if (j.is_string()) {
        auto m = FindMaterial(j.get<std::string>());
        if (!m) Bad(path, "no material named \"" + j.get<std::string>() + "\"");
        return m;
    }
    if (!j.is_object()) Bad(path, "expected a material name or an object");
    // The whole dumped text is the key, so descriptions match by what is written, not by what they
    // mean: {} and {"unlit": false} build two equal but separate materials.
    std::string key = j.dump();
    auto& cache = InlineMaterials();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->color = Vec(j, "color", glm::vec4(1.0f), 4, path);
    m->emission = glm::vec3(Vec(j, "emission", glm::vec4(0.0f), 3, path));
    m->transparent = Flag(j, "transparent", false, path);
    m->unlit = Flag(j, "unlit", false, path);
    m->fog = Flag(j, "fog", true, path);
    m->doubleSided = Flag(j, "doubleSided", false, path);
    m->softDisc = Flag(j, "softDisc", false, path);
    // Stored only after every field has been read. A description with a bad field throws before
    // this point, leaves nothing in the cache and fails again on the next try.
    cache[key] = m;
    return m;
}

// Builds the mesh for a description once and hands the same pointer to later equal descriptions.
// Keys that a shape doesn't use are not refused, but they are part of the cache key and so lead to
// a separate mesh.
MeshPtr RenderAssets::ReadMesh(const Json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
        Bad(path, "expected {\"shape\": \"box\", ...}");
    std::string key = j.dump();
    auto& cache = Meshes();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const std::string shape = j["shape"].get<std::string>();
    MeshPtr m;
    // Size and sides are read before the shape is known, so a malformed "size" is refused even on
    // a sphere, which doesn't use it. Capsule and torus read "sides" again because their defaults
    // are 10 and 16 rather than 12.
    glm::vec3 size(Vec(j, "size", glm::vec4(1.0f), 3, path));
    int sides = int(Num(j, "sides", 12, path));
    if (shape == "box") {
        m = MeshFactory::Box(size);
    } else if (shape == "roundedBox") {
        m = MeshFactory::RoundedBox(size, Num(j, "radius", 0.1f, path),
                                    int(Num(j, "segments", 2, path)));
    } else if (shape == "cylinder") {
        m = MeshFactory::Cylinder(Num(j, "radius", 0.5f, path), Num(j, "height", 1.0f, path), sides,
                                  Flag(j, "flat", false, path));
    } else if (shape == "capsule") {
        m = MeshFactory::Capsule(Num(j, "radius", 0.5f, path), Num(j, "height", 2.0f, path),
                                 int(Num(j, "sides", 10, path)), int(Num(j, "rings", 3, path)));
    } else if (shape == "sphere") {
        m = MeshFactory::Sphere(Num(j, "radius", 0.5f, path), sides, int(Num(j, "rings", 8, path)));
    } else if (shape == "cone") {
        m = MeshFactory::Cone(Num(j, "radius", 0.5f, path), Num(j, "radiusTop", 0.0f, path),
                              Num(j, "height", 1.0f, path), sides, Flag(j, "flat", false, path));
    } else if (shape == "torus") {
        m = MeshFactory::Torus(Num(j, "radius", 0.5f, path), Num(j, "tube", 0.1f, path),
                               int(Num(j, "sides", 16, path)), int(Num(j, "tubeSides", 8, path)),
                               Num(j, "arc", 360.0f, path));
    } else if (shape == "lathe") {
        if (!j.contains("profile") || !j["profile"].is_array() || j["profile"].size() < 2)
            Bad(path + "/profile", "expected at least two [radius, y] points");
        std::vector<glm::vec2> profile;
        for (size_t i = 0; i < j["profile"].size(); ++i) {
            const Json& p = j["profile"][i];
            // The tests rely on short-circuiting: the entry must be a list of two numbers before
            // its radius is fetched and compared. A radius of 0 is allowed, so a profile may touch
            // the axis; [-0.1, 1] is refused.
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
                p[0].get<float>() < 0.0f)
                Bad(path + "/profile/" + std::to_string(i), "expected [radius >= 0, y]");
            profile.emplace_back(p[0].get<float>(), p[1].get<float>());
        }
        m = MeshFactory::Lathe(profile, sides);
    } else if (shape == "plane") {
        m = MeshFactory::Plane(Num(j, "width", 1.0f, path), Num(j, "depth", 1.0f, path),
                               int(Num(j, "cellsX", 1, path)), int(Num(j, "cellsZ", 1, path)));
    } else if (shape == "extrude") {
        if (!j.contains("outline") || !j["outline"].is_array() || j["outline"].size() < 3)
            Bad(path + "/outline", "expected at least three [x, y] points");
        std::vector<glm::vec2> outline;
        for (size_t i = 0; i < j["outline"].size(); ++i) {
            const Json& p = j["outline"][i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                Bad(path + "/outline/" + std::to_string(i), "expected [x, y]");
            outline.emplace_back(p[0].get<float>(), p[1].get<float>());
        }
        m = MeshFactory::Extrude(outline, Num(j, "depth", 1.0f, path));
    } else {
        // Throwing here also keeps a null `m` from being cached under the unknown shape's
        // description. A new shape needs its own branch above and its name in this list.
        Bad(path + "/shape", "unknown shape \"" + shape +
                                 "\" (box, roundedBox, cylinder, capsule, sphere, cone, torus, "
                                 "lathe, plane, extrude)");
    }
    cache[key] = m;
    return m;
}

// Defining a name again replaces the map entry only; whoever already holds the earlier pointer
// keeps the earlier material. The pointer is written through before it is stored, so it must not
// be null.
void RenderAssets::DefineMaterial(const std::string& name, MaterialPtr material) {
    material->name = name;
    Named()[name] = std::move(material);
}

// Looks up with find rather than operator[], which would insert a null entry for each unknown
// name. Callers get null and decide for themselves; ReadMaterial makes it an error.
MaterialPtr RenderAssets::FindMaterial(const std::string& name) {
    auto it = Named().find(name);
    return it == Named().end() ? nullptr : it->second;
}

void RenderAssets::DefineMaterials(const Json& j, const std::string& path) {
    if (!j.is_object()) Bad(path, "expected an object of material names");
    for (auto& [name, mj] : j.items()) {
        // ReadMaterial alone would accept a string here and look it up as a name. This check rules
        // that out, so one name can't be defined as an alias of another.
        if (!mj.is_object()) Bad(path + "/" + name, "expected an object");
        DefineMaterial(name, ReadMaterial(mj, path + "/" + name));
    }
}

// Drops only the maps' own references. Meshes and materials still held elsewhere live on, but a
// later read of the same description builds a new object that is not shared with them.
void RenderAssets::Clear() {
    Named().clear();
    InlineMaterials().clear();
    Meshes().clear();
}

void ReadRenderSettings(const Json& j, const std::string& path) {
    ReadRenderSettings(j, path, RenderSettings::Get());
}

// Each field's default is its current value in `s`, so a block changes just the keys it names and
// several blocks can be applied one after another.
void ReadRenderSettings(const Json& j, const std::string& path, RenderSettings& s) {
    if (!j.is_object()) Bad(path, "expected an object");
    s.ambientSky = glm::vec3(Vec(j, "ambientSky", glm::vec4(s.ambientSky, 1), 3, path));
    s.ambientGround = glm::vec3(Vec(j, "ambientGround", glm::vec4(s.ambientGround, 1), 3, path));
    s.fog = Flag(j, "fog", s.fog, path);
    s.fogColor = glm::vec3(Vec(j, "fogColor", glm::vec4(s.fogColor, 1), 3, path));
    s.fogStart = Num(j, "fogStart", s.fogStart, path);
    s.fogEnd = Num(j, "fogEnd", s.fogEnd, path);
    s.curvedWorld = Flag(j, "curvedWorld", s.curvedWorld, path);
    s.curveDown = Num(j, "curveDown", s.curveDown, path);
    s.curveSide = Num(j, "curveSide", s.curveSide, path);
    s.shadowGroundY = Num(j, "shadowGroundY", s.shadowGroundY, path);
    s.sky = Flag(j, "sky", s.sky, path);
    s.skyTop = glm::vec3(Vec(j, "skyTop", glm::vec4(s.skyTop, 1), 3, path));
    s.skyHorizon = glm::vec3(Vec(j, "skyHorizon", glm::vec4(s.skyHorizon, 1), 3, path));
    s.hazeColor = glm::vec3(Vec(j, "hazeColor", glm::vec4(s.hazeColor, 1), 3, path));
    s.hazeHeight = Num(j, "hazeHeight", s.hazeHeight, path);
    s.sunElevation = Num(j, "sunElevation", s.sunElevation, path);
    s.sunAzimuth = Num(j, "sunAzimuth", s.sunAzimuth, path);
    s.sunColor = glm::vec3(Vec(j, "sunColor", glm::vec4(s.sunColor, 1), 3, path));
    s.sunSize = Num(j, "sunSize", s.sunSize, path);
    s.sunGlow = Num(j, "sunGlow", s.sunGlow, path);
    // Checked after the reads so that the combined result counts, not just the block. With fogEnd
    // at its initial 160, a block holding only "fogStart": 200 is refused.
    if (s.fogEnd <= s.fogStart) Bad(path + "/fogEnd", "the fog must end beyond where it starts");
    // SkyColor divides the elevation by this height, so zero or a negative value would not
    // describe a haze band.
    if (s.hazeHeight <= 0.0f) Bad(path + "/hazeHeight", "expected a positive height");
    // Must list the same keys as the reads above: a setting that is read but not listed here would
    // be refused as unknown whenever a block used it.
    static const char* known[] = {"ambientSky", "ambientGround", "fog",         "fogColor",
                                  "fogStart",   "fogEnd",        "curvedWorld", "curveDown",
                                  "curveSide",  "shadowGroundY", "sky",         "skyTop",
                                  "skyHorizon", "hazeColor",     "hazeHeight",  "sunElevation",
                                  "sunAzimuth", "sunColor",      "sunSize",     "sunGlow"};
    for (auto& [key, value] : j.items()) {
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            Bad(path + "/" + key, "unknown render setting");
    }
}

namespace {

// Mesh and material readers report plain errors with their path; these name the file too.
template <class T>
std::function<void(T&, const FieldReader&)> Guarded(Fields<T> fields) {
    // The field list is moved into the returned function, which therefore owns it for as long as
    // the registration keeps that function.
    return [fields = std::move(fields)](T& c, const FieldReader& r) {
        Guard(r, [&] { fields.Read(c, r); });
    };
}

// A pair of numbers [min, max] (or [start, end]) into two members.
template <class T>
Field<T> Range(const char* key, float T::*low, float T::*high) {
    // Passes the members' current values as the default, so a missing key leaves both as they
    // were. A present key needs exactly two numbers: "lifetime": [0.5, 2] sets lifetimeMin to 0.5
    // and lifetimeMax to 2.
    return Custom<T>(key, [key, low, high](T& c, const FieldReader& r) {
        const glm::vec4 v = Vec(r.json(), key, {c.*low, c.*high, 0, 0}, 2, r.path());
        c.*low = v.x, c.*high = v.y;
    });
}

}  // namespace

void RegisterRenderComponents() {
    // MeshRenderer stands for the whole set: it is registered first, and its presence means that a
    // repeated call has nothing to do.
    if (ComponentTypes::Has("MeshRenderer")) return;
    ComponentTypes::Register<MeshRenderer>(
        "MeshRenderer",
        Guarded(Fields<MeshRenderer>(
            Custom<MeshRenderer>("mesh",
                                 [](MeshRenderer& c, const FieldReader& r) {
                                     // Both required keys are checked before the mesh is built, so
                                     // a missing material is reported without ReadMesh having run.
                                     if (!r.Has("mesh"))
                                         r.Fail("mesh", "a MeshRenderer needs a mesh");
                                     if (!r.Has("material"))
                                         r.Fail("material", "a MeshRenderer needs a material");
                                     c.mesh = RenderAssets::ReadMesh(r.json()["mesh"],
                                                                     r.path() + "/mesh");
                                 }),
            Custom<MeshRenderer>("material",
                                 [](MeshRenderer& c, const FieldReader& r) {
                                     c.material = RenderAssets::ReadMaterial(
                                         r.json()["material"], r.path() + "/material");
                                 }),
            Custom<MeshRenderer>("enabled", [](MeshRenderer& c, const FieldReader& r) {
                c.setEnabled(r.Bool("enabled", true));
            }))));
    ComponentTypes::Register<Camera>(
        "Camera",
        Guarded(Fields<Camera>(
            &Camera::fieldOfView, "fov", &Camera::nearClip, "near", &Camera::farClip, "far",
            Custom<Camera>("viewport",
                           [](Camera& c, const FieldReader& r) {
                               c.viewport = Vec(r.json(), "viewport", c.viewport, 4, r.path());
                           }),
            &Camera::clearColor, "clearColor", &Camera::depth, "depth", &Camera::sky, "sky",
            Custom<Camera>("clearMode",
                           [](Camera& c, const FieldReader& r) {
                               std::string mode = r.String("clearMode", "color");
                               if (mode == "color")
                                   c.clearMode = ClearMode::Color;
                               else if (mode == "depth")
                                   c.clearMode = ClearMode::DepthOnly;
                               else if (mode == "nothing")
                                   c.clearMode = ClearMode::Nothing;
                               else
                                   r.Fail("clearMode",
                                          "expected \"color\", \"depth\" or \"nothing\"");
                           }),
            Custom<Camera>("cullingMask", [](Camera& c, const FieldReader& r) {
                // No key leaves the camera's mask alone, whereas an empty list gives 0, a mask
                // with no layer in it.
                if (!r.Has("cullingMask")) return;
                uint32_t mask = 0;
                for (const std::string& name : r.Strings("cullingMask")) {
                    int l = Layers::NameToLayer(name);
                    if (l < 0) r.Fail("cullingMask", "unknown layer \"" + name + "\"");
                    // Each layer index becomes one bit: layers 0 and 3 give 1 | 8 = 9. Repeating a
                    // name changes nothing. The check above matters because shifting by a negative
                    // index is undefined.
                    mask |= 1u << l;
                }
                c.cullingMask = mask;
            }))));
    ComponentTypes::Register<Light>(
        "Light", Fields<Light>(Custom<Light>("color",
                                             [](Light& c, const FieldReader& r) {
                                                 c.color = glm::vec3(
                                                     r.Color("color", glm::vec4(c.color, 1.0f)));
                                             }),
                               &Light::intensity, "intensity"));
    ComponentTypes::Register<ParticleSystem>(
        "ParticleSystem",
        Guarded(
            Fields<ParticleSystem>(
                &ParticleSystem::duration, "duration", &ParticleSystem::looping, "looping",
                &ParticleSystem::playOnAwake, "playOnAwake", &ParticleSystem::emissionRate, "rate",
                &ParticleSystem::maxParticles, "maxParticles",
                Range("lifetime", &ParticleSystem::lifetimeMin, &ParticleSystem::lifetimeMax),
                Range("speed", &ParticleSystem::speedMin, &ParticleSystem::speedMax),
                Range("size", &ParticleSystem::sizeStart, &ParticleSystem::sizeEnd),
                &ParticleSystem::coneAngle, "cone", &ParticleSystem::shapeRadius, "radius",
                &ParticleSystem::colorStart, "colorStart", &ParticleSystem::colorEnd, "colorEnd",
                &ParticleSystem::gravity, "gravity", &ParticleSystem::worldSpace, "worldSpace",
                &ParticleSystem::stretch, "stretch", &ParticleSystem::offFromLevel, "offFromLevel",
                Custom<ParticleSystem>("material",
                                       [](ParticleSystem& c, const FieldReader& r) {
                                           // Optional here, unlike on a MeshRenderer: a null
                                           // material makes the system draw soft round sprites.
                                           if (r.Has("material"))
                                               c.material = RenderAssets::ReadMaterial(
                                                   r.json()["material"], r.path() + "/material");
                                       }),
                Custom<ParticleSystem>(
                    "bursts",
                    [](ParticleSystem& c, const FieldReader& r) {
                        if (!r.Has("bursts")) return;
                        const Json& b = r.json()["bursts"];
                        if (!b.is_array()) r.Fail("bursts", "expected [[time, count], ...]");
                        for (size_t i = 0; i < b.size(); ++i) {
                            // Checks the entry's form first, so that the indexing and conversions
                            // below work on two numbers. [0.5, 20] becomes a burst of 20 particles
                            // half a second into each cycle.
                            if (!b[i].is_array() || b[i].size() != 2 || !b[i][0].is_number() ||
                                !b[i][1].is_number())
                                r.Fail("bursts",
                                       "entry " + std::to_string(i) + ": expected [time, count]");
                            c.bursts.push_back({b[i][0].get<float>(), b[i][1].get<int>()});
                        }
                    }))
                .Then([](ParticleSystem& c, const FieldReader& r) {
                    // 0 is accepted and leaves the effect out at every level from 0 up, since
                    // shownAtLevel tests level < offFromLevel.
                    if (c.offFromLevel < 0)
                        r.Fail("offFromLevel", "expected a level of effects, 0 or more");
                })));
    ComponentTypes::Register<BlobShadow>(
        "BlobShadow",
        Fields<BlobShadow>(&BlobShadow::radius, "radius", &BlobShadow::opacity, "opacity",
                           &BlobShadow::fadeHeight, "fadeHeight",
                           Custom<BlobShadow>("groundY", [](BlobShadow& c, const FieldReader& r) {
                               // Assigned only when present, so that leaving the key out isn't
                               // taken as a ground height of 0.
                               if (r.Has("groundY")) c.groundY = r.Float("groundY", 0.0f);
                           })));
}

}  // namespace vel
