// Rectangles of UI elements: anchors in the parent's rect, pivot, position and size.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class Canvas;

// An element's rect in its parent's space, and the map from that space to canvas
// units (x' = scale * x + offset). The Transform's local scale scales the element and
// its children about the pivot; its local x/y add to the anchored position.
struct UiPlacement {
    glm::vec2 min{0.0f}, max{0.0f};  // rect, in the space that `scale`/`offset` map
    glm::vec2 pivotPoint{0.0f};
    glm::vec2 scale{1.0f}, offset{0.0f};

    [[nodiscard]] glm::vec2 ToCanvas(glm::vec2 p) const { return p * scale + offset; }
    [[nodiscard]] glm::vec2 FromCanvas(glm::vec2 p) const { return (p - offset) / scale; }
    [[nodiscard]] glm::vec2 canvasMin() const { return ToCanvas(min); }
    [[nodiscard]] glm::vec2 canvasMax() const { return ToCanvas(max); }
    [[nodiscard]] glm::vec2 size() const { return max - min; }
    [[nodiscard]] bool ContainsCanvasPoint(glm::vec2 p) const;
};

class RectTransform : public Behaviour<RectTransform> {
  public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Anchors at the parent's corners and no size difference: fills the parent.
    void Stretch();
    // Anchors and pivot at one point of the parent (0..1 each), with a fixed size.
    void Anchor(glm::vec2 point, glm::vec2 size, glm::vec2 position = {0, 0});

    // Placement of this element, computed from the parents up to the canvas.
    [[nodiscard]] UiPlacement placement() const;
    // Its rect in canvas units, corners bottom-left and top-right.
    [[nodiscard]] glm::vec2 canvasMin() const { return placement().canvasMin(); }
    [[nodiscard]] glm::vec2 canvasMax() const { return placement().canvasMax(); }
    [[nodiscard]] glm::vec2 rectSize() const { return placement().size(); }
    [[nodiscard]] Canvas* canvas() const;

    // One step down the tree: this element's placement inside its parent's.
    [[nodiscard]] UiPlacement Place(const UiPlacement& parent) const;
    // The placement of a canvas root (its reference rect).
    [[nodiscard]] static UiPlacement Root(const Canvas& canvas);

    void OnDestroy() override;
};

}  // namespace vel
