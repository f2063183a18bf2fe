// Transform math: local pose, cached world matrix, hierarchy queries.
#include "platform/core/Transform.hpp"

#include "platform/core/GameObject.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace vel {

// Keeps a position, rotation and scale local to the parent and derives the world pose through the
// parent chain. Each local setter ends in MarkDirty, which flags the cached world matrix of the
// object and its descendants as stale; localToWorldMatrix rebuilds it on the next read. The world
// setters convert their argument into the parent's space and then go through the local setters.
// Parent and child links are read from the owning GameObject, not stored here.
glm::quat Transform::Euler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // Applied z first, then x, then y: q = qy * qx * qz.
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// asin limits x to -90..90 before wrapping, so the angles can differ from those given to Euler()
// and still mean the same turn: (120, 0, 0) comes back as (60, 180, 180).
glm::vec3 Transform::ToEuler(const glm::quat& q) {
    // Inverse of Euler() for the y-x-z order, angles in [0, 360).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m = Ry * Rx * Rz; m[2][1] (column 2, row 1) = -sin(x).
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx);
    float y, z;
    // 0.9999 is about 89.2 degrees of pitch. Beyond it cos(x) is close to zero and the two atan2
    // calls below would work on little more than rounding noise.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        // At x = 90 only y - z can be recovered, and at x = -90 only y + z, so z is fixed at zero.
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        float v = std::fmod(deg[i], 360.0f);
        if (v < 0) v += 360.0f;
        // A tiny negative angle such as -0.0003 wraps to 359.9997; snapping it keeps an unturned
        // axis reading as 0.
        if (v >= 359.9995f) v = 0;
        deg[i] = v;
    }
    return deg;
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParentObject(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// An empty path returns this transform. The first child with a matching name is taken and not
// reconsidered: if it lacks the next part the result is null, even when a later sibling of the
// same name has it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& ch : cur->owner_->children_) {
            if (ch->name() == part) {
                next = &ch->transform_;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// The early return relies on no clean child sitting under a dirty parent, which holds because
// reading a child's matrix rebuilds its ancestors too.
void Transform::MarkDirty() {
    ++version_;
    if (dirty_) {
        // Already dirty: nobody read this matrix since the subtree was last marked,
        // so no descendant was read either and all of them are dirty already.
        return;
    }
    dirty_ = true;
    for (auto& ch : owner_->children_) ch->transform_.MarkDirty();
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkDirty();
}


glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(Euler(d)); }

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1.0f), localScale_);
        const Transform* p = parent();
        world_ = p ? p->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

// The inverse of the parent's matrix takes the point into the parent's space, which needs a parent
// scale without zeros.
void Transform::setPosition(const glm::vec3& p) {
    const Transform* par = parent();
    setLocalPosition(par ? glm::vec3(par->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}

// Multiplies rotations up the chain instead of reading the matrix, so scale cannot leak in. The
// result is not cached, so the cost grows with depth.
glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const glm::quat& q) {
    const Transform* p = parent();
    // World rotation is parent * local, hence local = inverse(parent) * world.
    setLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(Euler(d)); }

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::Translate(const glm::vec3& delta, bool world) {
    if (world) {
        setPosition(position() + delta);
    } else {
        // The delta is turned but not scaled: (0, 0, 2) moves an object scaled by 3 two world
        // units along its forward axis.
        setPosition(position() + TransformDirection(delta));
    }
}

void Transform::Rotate(const glm::vec3& degrees, bool world) {
    const glm::quat q = Euler(degrees);
    if (world) {
        setRotation(q * rotation());
    } else {
        setLocalRotation(localRotation_ * q);
    }
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 f = target - position();
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(up, f);
    // An up vector parallel to f gives a zero cross product. With the default up, f is then
    // vertical, so world x is still perpendicular to it.
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    // Columns are the object's right, up and forward axes in world space.
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace vel
