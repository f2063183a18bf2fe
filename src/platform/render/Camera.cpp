// Camera matrices and the list of live cameras.
#include "platform/render/Camera.hpp"

#include "platform/core/GameObject.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace vel {
namespace {
// Keeps the list of enabled cameras and derives their matrices. Enabling adds a camera; disabling
// and destruction both remove it.
detail::Registry<Camera>& Cameras() {
    static auto* r = new detail::Registry<Camera>;  // outlives every component
    return *r;
}
}  // namespace

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // The object's scale is left out, so the view stays a rigid motion.
    glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

float Camera::Aspect(int targetWidth, int targetHeight) const {
    // A half-width viewport on 1920x1080 gives 960 / 1080 = 0.89; zero height yields 1 instead of
    // a division by zero.
    float w = viewport.z * float(targetWidth), h = viewport.w * float(targetHeight);
    return h > 0.0f ? w / h : 1.0f;
}

void Camera::OnEnable() { Cameras().Add(this); }
void Camera::OnDisable() { Cameras().Remove(this); }
Camera::~Camera() { Cameras().Remove(this); }
const std::vector<Camera*>& Camera::All() { return Cameras().items(); }

}  // namespace vel
