// Slider value, its fill and handle, and pointer control.
#include "platform/ui/Slider.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

// Keeps one number within a range and shows it through the anchors of a fill and a handle. Pointer
// input and Press become a 0 to 1 fraction, which setNormalizedValue maps onto the range and
// passes to setValue, the one place that stores, redraws and notifies. An unchanged value still
// redraws, so rects assigned later can be brought up to date.
void Slider::setValue(float v, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    // Stored before the handlers run, so one that reads value() gets the new number.
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also holds for a reversed range: from 10 to 0, a value of 2.5 gives 0.75.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * t);
}

bool Slider::Press() {
    if (!IsInteractable()) return false;
    const float t = normalizedValue();
    // The tolerance lets a value that rounding left just under the end still wrap to the start.
    setNormalizedValue(t >= 0.999f ? 0.0f : std::min(1.0f, t + 0.1f));
    return true;
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::SetFromPointer(glm::vec2 p) {
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    const UiPlacement pl = rt->placement();
    const glm::vec2 a = pl.canvasMin(), b = pl.canvasMax();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float span = b[axis] - a[axis];
    // A slider with no length has no position to read and would divide by zero.
    if (std::abs(span) < 1e-4f) return;
    float t = std::clamp((p[axis] - a[axis]) / span, 0.0f, 1.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (fillRect) {
        // Reversed, the fill grows from the far end: 0.25 spans anchors 0.75 to 1, with the handle
        // at 0.75.
        fillRect->anchorMin[axis] = reversed ? 1 - t : 0;
        fillRect->anchorMax[axis] = reversed ? 1 : t;
    }
    if (handleRect) {
        const float at = reversed ? 1 - t : t;
        handleRect->anchorMin[axis] = handleRect->anchorMax[axis] = at;
    }
}

void Slider::RemapReferences(const CloneMap& map) {
    // The base remaps targetGraphic, which would be missed without this call.
    Selectable::RemapReferences(map);
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

}  // namespace vel
