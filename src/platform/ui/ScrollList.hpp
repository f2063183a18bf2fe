// A scrolling list: drag to scroll a content rect inside this element, which clips it.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/ui/PointerHandler.hpp"

#include <glm/glm.hpp>

namespace vel {

class RectTransform;

class ScrollList : public Behaviour<ScrollList>, public PointerHandler {
  public:
    RectTransform* content = nullptr;
    bool vertical = true, horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity left after one second of coasting
    bool elastic = true;              // may be pulled past the ends; springs back
    float elasticity = 0.1f;          // seconds to spring back
    // Stack the content's active children along the scroll axis and size the content
    // to fit them (rows are added by copying a template under `content`).
    bool stackItems = true;
    float spacing = 0;
    float padding = 0;  // before the first and after the last row

    // 0..1: vertical 1 = top, horizontal 0 = left.
    [[nodiscard]] float normalizedPosition() const;
    void setNormalizedPosition(float t);
    [[nodiscard]] glm::vec2 velocity() const { return velocity_; }

    // Lays out the rows (the UI system calls it before hit-testing and drawing).
    void Rebuild();

    [[nodiscard]] bool WantsDrag() const override { return true; }
    void OnBeginDrag(const PointerEventData&) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData&) override { dragging_ = false; }
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    // Canvas-unit move of the content that brings it back inside the view.
    [[nodiscard]] glm::vec2 BoundsOffset() const;
    [[nodiscard]] float ContentScale() const;
    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
};

}  // namespace vel
