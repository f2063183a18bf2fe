// The root of a UI tree: a fixed 480x800 reference layout fitted to the screen.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/CanvasFit.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class Canvas : public Behaviour<Canvas> {
  public:
    glm::vec2 referenceResolution = kReferenceCanvas;
    // Canvases draw in increasing order (ties: the one enabled first draws first).
    int sortingOrder = 0;

    // The canvas → screen map for the current screen size.
    [[nodiscard]] CanvasFit fit() const;

    void OnEnable() override;
    void OnDisable() override;

    // Enabled root canvases (not inside another canvas) in drawing order.
    [[nodiscard]] static std::vector<Canvas*> RootCanvases();

  private:
    long order_ = 0;
};

// Fades and blocks a whole subtree: dialogs fade in and out with one alpha.
class CanvasGroup : public Behaviour<CanvasGroup> {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void OnDestroy() override;
};

}  // namespace vel
