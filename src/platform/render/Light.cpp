// The live directional lights.
#include "platform/render/Light.hpp"

#include "platform/core/GameObject.hpp"

namespace vel {
namespace {
// Keeps the enabled lights in one process-wide registry. Enabling a light adds it, disabling or
// destroying it takes it out, and Main() returns the registry's front entry or null when empty.
detail::Registry<Light>& Lights() {
    static auto* r = new detail::Registry<Light>;  // outlives every component
    return *r;
}
}  // namespace

Light::~Light() { Lights().Remove(this); }
void Light::OnEnable() { Lights().Add(this); }
void Light::OnDisable() { Lights().Remove(this); }

Light* Light::Main() {
    const auto& all = Lights().items();
    return all.empty() ? nullptr : all.front();
}

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

}  // namespace vel
