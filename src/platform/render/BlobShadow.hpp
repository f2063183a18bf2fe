// A soft dark disc on the ground under an object: cheap shadows for runners and pickups.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/detail/Registry.hpp"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace vel {

class BlobShadow : public Behaviour<BlobShadow> {
public:
    float radius = 0.6f;
    float opacity = 0.45f;
    // Height above the ground at which the disc has faded out and shrunk to half.
    float fadeHeight = 6.0f;
    // Ground plane height; unset uses RenderSettings::shadowGroundY.
    std::optional<float> groundY;
    glm::vec2 offset{0.0f};  // in x and z from the object's position

    ~BlobShadow() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<BlobShadow*>& All();

    struct Disc {
        glm::vec3 centre;
        float radius;
        float alpha;
    };
    // Where the disc lies this frame; empty when the object is below the ground or too high.
    [[nodiscard]] std::optional<Disc> Project() const;

private:
    template <class> friend class detail::Registry;
    detail::RegistrySlot registrySlot_;
};

}  // namespace vel
