// Scrolling: row stacking, dragging, inertia and spring-back, on real time.
#include "platform/ui/ScrollList.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

// Moves a content rect by writing its anchoredPosition while measuring everything in canvas units.
// ContentScale links the two: it divides the content's own local scale out of its placed scale, so
// a placed scale of 1.5 with a local scale of 0.5 gives 3, and a canvas move of 30 becomes 10.
// BoundsOffset tells the other methods how far the content is out of view. OnDrag moves the
// content and records velocity_, and LateUpdate springs back or coasts from it, staying idle while
// dragging_ is set.
float ScrollList::ContentScale() const {
    if (!content) return 1.0f;
    const UiPlacement p = content->placement();
    const glm::vec3 ls = content->gameObject().transform().localScale();
    const float s =
        vertical ? p.scale.y / (ls.y != 0 ? ls.y : 1) : p.scale.x / (ls.x != 0 ? ls.x : 1);
    return s != 0 ? s : 1.0f;
}

void ScrollList::Rebuild() {
    if (!content || !stackItems) return;
    float cursor = padding;
    for (auto& child : content->gameObject().children()) {
        // Inactive children take no room, so hiding a row closes the gap at the next Rebuild.
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        if (vertical) {
            // Anchors and pivot sit on the content's top edge, so a row's offset is its distance
            // down from there, negated.
            rt->anchorMin.y = rt->anchorMax.y = 1.0f;
            rt->pivot.y = 1.0f;
            rt->anchoredPosition.y = -cursor;
            cursor += rt->sizeDelta.y + spacing;
        } else {
            rt->anchorMin.x = rt->anchorMax.x = 0.0f;
            rt->pivot.x = 0.0f;
            rt->anchoredPosition.x = cursor;
            cursor += rt->sizeDelta.x + spacing;
        }
    }
    // The loop adds a spacing after every row, so the last one is taken off again. With padding
    // 10, spacing 5 and two rows of 40, the cursor ends at 100 and the total is 105.
    const float total = std::max(0.0f, cursor - spacing) + padding;
    if (vertical) {
        content->anchorMin.y = content->anchorMax.y = 1.0f;
        content->pivot.y = 1.0f;
        content->sizeDelta.y = total;
    } else {
        content->anchorMin.x = content->anchorMax.x = 0.0f;
        content->pivot.x = 0.0f;
        content->sizeDelta.x = total;
    }
}

glm::vec2 ScrollList::BoundsOffset() const {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!content || !own) return {0, 0};
    const UiPlacement v = own->placement(), c = content->placement();
    const glm::vec2 vMin = v.canvasMin(), vMax = v.canvasMax();
    const glm::vec2 cMin = c.canvasMin(), cMax = c.canvasMax();
    glm::vec2 off{0, 0};
    if (vertical) {
        // Content shorter than the view is held at the top edge rather than left floating. In a
        // view from 0 to 100, content from 30 to 90 gives +10, while content from 20 to 160 gives
        // -20 to close the gap below.
        if (cMax.y - cMin.y <= vMax.y - vMin.y || cMax.y < vMax.y)
            off.y = vMax.y - cMax.y;
        else if (cMin.y > vMin.y)
            off.y = vMin.y - cMin.y;
    }
    if (horizontal) {
        if (cMax.x - cMin.x <= vMax.x - vMin.x || cMin.x > vMin.x)
            off.x = vMin.x - cMin.x;
        else if (cMax.x < vMax.x)
            off.x = vMax.x - cMax.x;
    }
    return off;
}

void ScrollList::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    velocity_ = {0, 0};
}

void ScrollList::OnDrag(const PointerEventData& e) {
    if (!content) return;
    glm::vec2 d{horizontal ? e.delta.x : 0.0f, vertical ? e.delta.y : 0.0f};
    // Past an end the content follows the finger at half speed.
    const glm::vec2 off = BoundsOffset();
    if (off.x != 0) d.x *= 0.5f;
    if (off.y != 0) d.y *= 0.5f;
    if (!elastic) {
        // Without elasticity the move stops at the ends.
        content->anchoredPosition += d / ContentScale();
        // Measured again because the move above has changed how far the content lies outside.
        const glm::vec2 back = BoundsOffset();
        content->anchoredPosition += back / ContentScale();
    } else {
        content->anchoredPosition += d / ContentScale();
    }
    const float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
    // The newest sample weighs 80 percent, which smooths uneven frames. From rest, 10 units in
    // 0.02 s is 500 per second and stores 400.
    velocity_ = glm::mix(velocity_, d / dt, 0.8f);
}

void ScrollList::LateUpdate() {
    if (!content || dragging_) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    const glm::vec2 off = BoundsOffset();
    const float scale = ContentScale();
    if (off.x != 0 || off.y != 0) {
        velocity_ = {0, 0};
        // Each frame closes a share of the remaining gap: at 0.016 s and elasticity 0.1 that is 16
        // percent, or 4.8 of 30 units.
        const float k = elastic ? std::min(1.0f, dt / std::max(elasticity, 1e-3f)) : 1.0f;
        glm::vec2 step = off * k;
        // A shrinking share would never quite arrive, so the last half unit is closed in one step.
        if (std::abs(off.x) < 0.5f) step.x = off.x;
        if (std::abs(off.y) < 0.5f) step.y = off.y;
        content->anchoredPosition += step / scale;
        return;
    }
    if (!inertia || (std::abs(velocity_.x) < 1 && std::abs(velocity_.y) < 1)) {
        velocity_ = {0, 0};
        return;
    }
    // Raising the rate to dt makes the slowdown independent of frame rate: two half-second steps
    // leave the same speed as one full second.
    velocity_ *= std::pow(decelerationRate, dt);
    content->anchoredPosition += velocity_ * dt / scale;
    if (!elastic) content->anchoredPosition += BoundsOffset() / scale;
}

float ScrollList::normalizedPosition() const {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!content || !own) return 0;
    const UiPlacement v = own->placement(), c = content->placement();
    const int axis = vertical ? 1 : 0;
    const float room =
        (c.canvasMax()[axis] - c.canvasMin()[axis]) - (v.canvasMax()[axis] - v.canvasMin()[axis]);
    if (room <= 0) return vertical ? 1.0f : 0.0f;
    // With content 300 tall in a view of 100, room is 200; a content top 50 above the view's top
    // gives 0.75.
    if (vertical) return std::clamp(1.0f - (c.canvasMax().y - v.canvasMax().y) / room, 0.0f, 1.0f);
    return std::clamp((v.canvasMin().x - c.canvasMin().x) / room, 0.0f, 1.0f);
}

void ScrollList::setNormalizedPosition(float t) {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!content || !own) return;
    t = std::clamp(t, 0.0f, 1.0f);
    const float cur = normalizedPosition();
    const UiPlacement v = own->placement(), c = content->placement();
    const int axis = vertical ? 1 : 0;
    const float room =
        (c.canvasMax()[axis] - c.canvasMin()[axis]) - (v.canvasMax()[axis] - v.canvasMin()[axis]);
    if (room <= 0) return;
    // Going from 0.75 to 0.25 with a room of 200 moves the content up by 100.
    const float move = (cur - t) * room;
    content->anchoredPosition[axis] += move / ContentScale();
    velocity_ = {0, 0};
}

void ScrollList::RemapReferences(const CloneMap& map) {
    content = map.Map(content);
}

}  // namespace vel
