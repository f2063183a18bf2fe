// Position, rotation and scale of a scene object, local to its parent.
#pragma once

#include "platform/core/Engine.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>

namespace vel {

class GameObject;
class Transform;
GameObject* Instantiate(const GameObject&, Transform*, bool);

// World axes: x right, y up, z forward (left-handed, as the track is laid out: the
// hero stays at z = 0 and the track scrolls toward -z). Euler angles are degrees,
// applied z first, then x, then y.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform* parent() const;
    // Re-parents the object; with `worldPositionStays` it keeps its world pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const;
    [[nodiscard]] Transform* GetChild(int index) const;
    // Direct child by name, or a path of names "a/b/c"; null when missing.
    [[nodiscard]] Transform* Find(std::string_view path) const;

    [[nodiscard]] const glm::vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const glm::quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    [[nodiscard]] glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    [[nodiscard]] glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    [[nodiscard]] glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    [[nodiscard]] glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    [[nodiscard]] glm::vec3 lossyScale() const;

    [[nodiscard]] const glm::mat4& localToWorldMatrix() const;
    [[nodiscard]] glm::mat4 worldToLocalMatrix() const;
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& d) const;
    [[nodiscard]] glm::vec3 forward() const;
    [[nodiscard]] glm::vec3 right() const;
    [[nodiscard]] glm::vec3 up() const;

    // Moves in world space (`world`) or along the object's own axes.
    void Translate(const glm::vec3& delta, bool world = false);
    // Rotates by Euler degrees about the object's own axes (or the world's).
    void Rotate(const glm::vec3& degrees, bool world = false);
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // Bumped whenever the world matrix may have changed; physics and rendering use it
    // to skip work for objects that did not move.
    [[nodiscard]] uint64_t version() const { return version_; }

    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);

private:
    friend class GameObject;
    friend struct Engine::Impl;
    friend GameObject* Instantiate(const GameObject&, Transform*, bool);
    void MarkDirty();

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool dirty_ = true;
    uint64_t version_ = 1;
};

}  // namespace vel
