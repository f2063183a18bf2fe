// Physics component readers.
#include "platform/physics/PhysicsSceneTypes.hpp"

#include "platform/core/SceneData.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"

#include <map>

namespace vel {
namespace {

void ReadCommon(Collider& c, const FieldReader& r) {
    c.setCenter(r.Vec3("center", c.center()));
    c.setIsTrigger(r.Bool("isTrigger", c.isTrigger()));
    c.setFriction(r.Float("friction", c.friction()));
    c.setBounciness(r.Float("bounciness", c.bounciness()));
}

float Positive(const FieldReader& r, const char* key, float def) {
    const float v = r.Float(key, def);
    if (!(v > 0.0f)) r.Fail(key, "expected a value above 0");
    return v;
}

}  // namespace

void RegisterPhysicsSceneTypes() {
    if (ComponentTypes::Has("BoxCollider")) return;
    ComponentTypes::Register<BoxCollider>("BoxCollider", [](BoxCollider& c, const FieldReader& r) {
        ReadCommon(c, r);
        const glm::vec3 size = r.Vec3("size", c.size());
        if (!(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f))
            r.Fail("size", "expected sizes of 0 or more");
        c.setSize(size);
    });
    ComponentTypes::Register<SphereCollider>("SphereCollider",
                                             [](SphereCollider& c, const FieldReader& r) {
                                                 ReadCommon(c, r);
                                                 c.setRadius(Positive(r, "radius", c.radius()));
                                             });
    ComponentTypes::Register<CapsuleCollider>(
        "CapsuleCollider", [](CapsuleCollider& c, const FieldReader& r) {
            ReadCommon(c, r);
            c.setRadius(Positive(r, "radius", c.radius()));
            c.setHeight(Positive(r, "height", c.height()));
            if (r.Has("direction")) {
                const Json& d = r.json()["direction"];
                int axis = -1;
                if (d.is_number_integer()) axis = d.get<int>();
                if (d.is_string()) {
                    const std::string s = d.get<std::string>();
                    axis = s == "x" ? 0 : s == "y" ? 1 : s == "z" ? 2 : -1;
                }
                if (axis < 0 || axis > 2)
                    r.Fail("direction", "expected \"x\", \"y\", \"z\" or 0 to 2");
                c.setDirection(axis);
            }
        });
    ComponentTypes::Register<Rigidbody>("Rigidbody", [](Rigidbody& c, const FieldReader& r) {
        c.setMass(Positive(r, "mass", c.mass()));
        c.setIsKinematic(r.Bool("isKinematic", c.isKinematic()));
        c.setUseGravity(r.Bool("useGravity", c.useGravity()));
        c.setInterpolation(r.Bool("interpolation", c.interpolation()));
        c.setDrag(r.Float("drag", c.drag()));
        c.setAngularDrag(r.Float("angularDrag", c.angularDrag()));
        if (r.Has("freeze")) {
            namespace RC = RigidbodyConstraints;
            static const std::map<std::string, uint32_t> kNames{{"positionX", RC::FreezePositionX},
                                                                {"positionY", RC::FreezePositionY},
                                                                {"positionZ", RC::FreezePositionZ},
                                                                {"rotationX", RC::FreezeRotationX},
                                                                {"rotationY", RC::FreezeRotationY},
                                                                {"rotationZ", RC::FreezeRotationZ},
                                                                {"position", RC::FreezePosition},
                                                                {"rotation", RC::FreezeRotation},
                                                                {"all", RC::FreezeAll}};
            uint32_t flags = RC::None;
            for (const std::string& n : r.Strings("freeze")) {
                auto it = kNames.find(n);
                if (it == kNames.end()) r.Fail("freeze", "unknown axis \"" + n + "\"");
                flags |= it->second;
            }
            c.setConstraints(flags);
        }
    });
}

}  // namespace vel
