// The directional light (the sun): its direction is the object's forward axis.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/detail/Registry.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class Light : public Behaviour<Light> {
public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;
    // The light the renderer uses (one sun per scene): an enabled one, or null.
    [[nodiscard]] static Light* Main();
    // Direction the light travels, in world space.
    [[nodiscard]] glm::vec3 direction() const;

private:
    template <class> friend class detail::Registry;
    detail::RegistrySlot registrySlot_;
};

}  // namespace vel
