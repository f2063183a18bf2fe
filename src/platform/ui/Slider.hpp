// Sliders: a value in a range, set by pressing or dragging along the slider.
#pragma once

#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vel {

class RectTransform;

class Slider : public Behaviour<Slider, Selectable> {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    // A slider follows the finger; it does not sink while held.
    Slider() { pressedScale = 1.0f; }

    Direction direction = Direction::LeftToRight;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;    // stretched from the start to the value
    RectTransform* handleRect = nullptr;  // anchored at the value
    UiEvent<float> onValueChanged;

    [[nodiscard]] float value() const { return value_; }
    // Clamps (and rounds for whole numbers); handlers run when the value changes.
    void setValue(float v, bool notify = true);
    [[nodiscard]] float normalizedValue() const;
    void setNormalizedValue(float t);

    // A press moves the value up by one tenth of the range (wrapping at the end), so
    // the script runner's `press` does something visible.
    bool Press() override;
    [[nodiscard]] bool WantsDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Awake() override { UpdateVisuals(); }
    void RemapReferences(const CloneMap& map) override;

  private:
    void SetFromPointer(glm::vec2 canvasPoint);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace vel
