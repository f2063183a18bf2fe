// PageShowcase: a full-screen page that shows a 3-D character (the results and the
// new-high-score pages). The page's widgets are drawn over the world, so a model placed
// under the page would sit behind its background; instead, while the page is shown, a
// camera of its own clears the window to the page's colour and draws only the page's
// models, and the widgets go on top.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class Camera;

class PageShowcase : public vel::Behaviour<PageShowcase> {
  public:
    glm::vec4 clearColor{0.05f, 0.1f, 0.23f, 1.0f};  // the page's background
    glm::vec3 cameraPosition{0.0f, 1.0f, -3.5f};     // world pose of the page camera
    glm::vec3 cameraAngles{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The layer the page's models are drawn in.
    [[nodiscard]] static int ModelLayer();
    [[nodiscard]] vel::Camera* camera() const { return camera_; }

  private:
    void TakeModels();
    vel::Camera* camera_ = nullptr;
};

// Scene-file reader: "clearColor", "cameraPosition", "cameraAngles", "fov".
void RegisterPageShowcase();

}  // namespace vel
