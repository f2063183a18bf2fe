// What a contact callback receives: the other side of the contact and its contact points.
#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Points from the other collider toward this one: the direction this side is pushed.
    glm::vec3 normal{0.0f};
    // Distance between the surfaces; negative while they overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Seen from the side that receives it: `collider`, `gameObject` and `rigidbody` are the
// other side's. Exit callbacks carry no contact points.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the object of the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, null for scenery
    Collider* thisCollider = nullptr;
    // This side's velocity minus the other's, taken before the step that made the contact.
    glm::vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;

    [[nodiscard]] int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace vel
