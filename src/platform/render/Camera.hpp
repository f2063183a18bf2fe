// Perspective camera component: what part of the world is drawn where.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Layers.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/detail/Registry.hpp"

#include <glm/glm.hpp>

namespace vel {

enum class ClearMode { Color, DepthOnly, Nothing };

class Camera : public Behaviour<Camera> {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 300.0f;
    // Normalised rectangle of the target: x, y (bottom left), width, height.
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 clearColor{0.55f, 0.8f, 0.95f, 1.0f};
    ClearMode clearMode = ClearMode::Color;
    // Draws the scene's sky (RenderSettings) instead of clearing to `clearColor`: the
    // world's camera, not the ones that show a character on a page.
    bool sky = false;
    uint32_t cullingMask = kAllLayers;  // layers this camera draws
    float depth = 0.0f;                 // lower depth draws first
    RenderTexturePtr targetTexture;     // null: the window

    // Camera space has +z forward, like the world: view = inverse of the pose.
    [[nodiscard]] glm::mat4 ViewMatrix() const;
    [[nodiscard]] glm::mat4 ProjectionMatrix(float aspect) const;
    // Aspect of the viewport on a target of this size.
    [[nodiscard]] float Aspect(int targetWidth, int targetHeight) const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Camera*>& All();

private:
    template <class> friend class detail::Registry;
    detail::RegistrySlot registrySlot_;
};

}  // namespace vel
