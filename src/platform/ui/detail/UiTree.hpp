// Walking the UI trees in drawing order, with placement, alpha and clipping.
#pragma once

#include "platform/render/CanvasFit.hpp"
#include "platform/ui/RectTransform.hpp"

#include <functional>

namespace vel {

class Canvas;
class GameObject;

namespace detail {

struct UiNode {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    CanvasFit fit;
    UiPlacement placement;
    float alpha = 1.0f;                      // CanvasGroup alphas multiplied
    bool raycasts = true;                    // no CanvasGroup above blocks raycasts
    bool clipped = false;                    // inside a ScrollList: only clipMin..clipMax shows
    glm::vec2 clipMin{0.0f}, clipMax{0.0f};  // canvas units
};

// Visits every active UI object of every root canvas, parents before children,
// earlier siblings before later ones, canvases by sorting order: the drawing order,
// so the last node a point hits is the top-most one.
void WalkUi(const std::function<void(const UiNode&)>& visit);

}  // namespace detail
}  // namespace vel
