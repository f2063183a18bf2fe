// Physics component readers.
#include "platform/physics/PhysicsSceneTypes.hpp"

#include "platform/core/ComponentFields.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"

#include <map>

namespace vel {
namespace {

// Built on the first call and shared by the three collider registrations below, so a property
// added here becomes readable on boxes, spheres and capsules alike.
const Fields<Collider>& ColliderFields() {
    static const Fields<Collider> fields(
        Property<Collider>("center", &Collider::center, &Collider::setCenter),
        Property<Collider>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger),
        Property<Collider>("friction", &Collider::friction, &Collider::setFriction),
        Property<Collider>("bounciness", &Collider::bounciness, &Collider::setBounciness));
    return fields;
}

// A size, mass or radius: a number above 0, checked before it reaches the body.
template <class T, class Get, class Set>
Field<T> Positive(const char* key, Get get, Set set) {
    // The lambda keeps key, get and set by value because it outlives this call: it runs later,
    // when a component's fields are read.
    return Custom<T>(key, [key, get, set](T& c, const FieldReader& r) {
        const float v = r.Float(key, std::invoke(get, c));
        // Comparisons with NaN are false, so the negated form refuses NaN as well as 0 and
        // negative numbers.
        if (!(v > 0.0f)) r.Fail(key, "expected a value above 0");
        std::invoke(set, c, v);
    });
}

const std::map<std::string, uint32_t>& FreezeNames() {
    namespace RC = RigidbodyConstraints;
    // The keys are the exact spellings accepted in a scene's "freeze" list. The group names sit
    // beside the single axes, so both kinds go through one lookup.
    static const std::map<std::string, uint32_t> names{{"positionX", RC::FreezePositionX},
                                                       {"positionY", RC::FreezePositionY},
                                                       {"positionZ", RC::FreezePositionZ},
                                                       {"rotationX", RC::FreezeRotationX},
                                                       {"rotationY", RC::FreezeRotationY},
                                                       {"rotationZ", RC::FreezeRotationZ},
                                                       {"position", RC::FreezePosition},
                                                       {"rotation", RC::FreezeRotation},
                                                       {"all", RC::FreezeAll}};
    return names;
}

}  // namespace

void RegisterPhysicsSceneTypes() {
    // "BoxCollider" is the first type registered below and stands for all four, so a second call
    // returns before registering anything twice.
    if (ComponentTypes::Has("BoxCollider")) return;
    ComponentTypes::Register<BoxCollider>(
        "BoxCollider",
        Fields<BoxCollider>(ColliderFields(),
                            Custom<BoxCollider>("size", [](BoxCollider& c, const FieldReader& r) {
                                const glm::vec3 size = r.Vec3("size", c.size());
                                // Unlike radius, height and mass, a box size may be 0 on an axis:
                                // (10, 0, 10) is accepted as a flat plate, while a negative or NaN
                                // size is refused.
                                if (!(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f))
                                    r.Fail("size", "expected sizes of 0 or more");
                                c.setSize(size);
                            })));
    ComponentTypes::Register<SphereCollider>(
        "SphereCollider",
        Fields<SphereCollider>(ColliderFields(),
                               Positive<SphereCollider>("radius", &SphereCollider::radius,
                                                        &SphereCollider::setRadius)));
    ComponentTypes::Register<CapsuleCollider>(
        "CapsuleCollider",
        Fields<CapsuleCollider>(
            ColliderFields(),
            Positive<CapsuleCollider>("radius", &CapsuleCollider::radius,
                                      &CapsuleCollider::setRadius),
            Positive<CapsuleCollider>("height", &CapsuleCollider::height,
                                      &CapsuleCollider::setHeight),
            Custom<CapsuleCollider>("direction", [](CapsuleCollider& c, const FieldReader& r) {
                // A missing key leaves the capsule's present direction alone.
                if (!r.Has("direction")) return;
                const Json& d = r.json()["direction"];
                // Starts as an invalid axis, so a value that is neither an integer nor a string,
                // such as 1.5 or a list, ends in the same failure as a bad name.
                int axis = -1;
                if (d.is_number_integer()) axis = d.get<int>();
                if (d.is_string()) {
                    const std::string s = d.get<std::string>();
                    // The match is case sensitive: "y" gives 1, while "Y" gives -1 and is reported
                    // below.
                    axis = s == "x" ? 0 : s == "y" ? 1 : s == "z" ? 2 : -1;
                }
                if (axis < 0 || axis > 2)
                    r.Fail("direction", "expected \"x\", \"y\", \"z\" or 0 to 2");
                c.setDirection(axis);
            })));
    ComponentTypes::Register<Rigidbody>(
        "Rigidbody",
        Fields<Rigidbody>(
            Positive<Rigidbody>("mass", &Rigidbody::mass, &Rigidbody::setMass),
            Property<Rigidbody>("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic),
            Property<Rigidbody>("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity),
            Property<Rigidbody>("interpolation", &Rigidbody::interpolation,
                                &Rigidbody::setInterpolation),
            Property<Rigidbody>("drag", &Rigidbody::drag, &Rigidbody::setDrag),
            Property<Rigidbody>("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag),
            Custom<Rigidbody>("freeze", [](Rigidbody& c, const FieldReader& r) {
                // A missing key keeps the present constraints, which differs from an empty list:
                // that one clears them.
                if (!r.Has("freeze")) return;
                // Starting from None makes the list replace the earlier constraints instead of
                // adding to them.
                uint32_t flags = RigidbodyConstraints::None;
                for (const std::string& n : r.Strings("freeze")) {
                    auto it = FreezeNames().find(n);
                    // The line below dereferences the iterator, so it depends on Fail not
                    // returning for an unknown name.
                    if (it == FreezeNames().end()) r.Fail("freeze", "unknown axis \"" + n + "\"");
                    // Names combine by OR, so ["positionX", "rotationZ"] freezes both axes, and
                    // repeating a name or listing it next to its group changes nothing.
                    flags |= it->second;
                }
                c.setConstraints(flags);
            })));
}

}  // namespace vel
