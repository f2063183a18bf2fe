// Rect layout: anchors, pivot and local scale, one step per level of the tree.
#include "platform/ui/RectTransform.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Tween.hpp"

namespace vel {

bool UiPlacement::ContainsCanvasPoint(glm::vec2 p) const {
    const glm::vec2 a = canvasMin(), b = canvasMax();
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::Anchor(glm::vec2 point, glm::vec2 size, glm::vec2 position) {
    anchorMin = anchorMax = pivot = point;
    sizeDelta = size;
    anchoredPosition = position;
}

UiPlacement RectTransform::Root(const Canvas& canvas) {
    // The reference layout keeps its aspect in the middle of the window; the root rect
    // reaches out over the letterbox bands, so what is stretched to the canvas (page
    // backgrounds) fills the whole window and edge-anchored bars sit at the window's edges.
    const CanvasFit fit = canvas.fit();
    const glm::vec2 band = fit.scale > 0.0f ? fit.offset / fit.scale : glm::vec2(0.0f);
    UiPlacement p;
    p.min = -band;
    p.max = canvas.referenceResolution + band;
    p.pivotPoint = canvas.referenceResolution * 0.5f;
    return p;
}

UiPlacement RectTransform::Place(const UiPlacement& parent) const {
    const glm::vec2 psize = parent.max - parent.min;
    const glm::vec2 aMin = parent.min + anchorMin * psize;
    const glm::vec2 aMax = parent.min + anchorMax * psize;
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    const Transform& t = gameObject().transform();
    const glm::vec2 local{t.localPosition().x, t.localPosition().y};
    const glm::vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition + local;
    UiPlacement p;
    p.min = pivotPoint - size * pivot;
    p.max = p.min + size;
    p.pivotPoint = pivotPoint;
    const glm::vec2 ls{t.localScale().x, t.localScale().y};
    p.scale = parent.scale * ls;
    p.offset = parent.scale * pivotPoint * (1.0f - ls) + parent.offset;
    return p;
}

UiPlacement RectTransform::placement() const {
    // Walk up to the canvas, then place each level on the way down.
    std::vector<const GameObject*> chain;
    const Canvas* root = nullptr;
    for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>()) {
            root = c;
            break;
        }
        chain.push_back(o);
    }
    UiPlacement p;
    if (root) {
        p = Root(*root);
    } else {
        p.max = kReferenceCanvas;
        p.pivotPoint = kReferenceCanvas * 0.5f;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* rt = (*it)->GetComponent<RectTransform>()) p = rt->Place(p);
    }
    if (gameObject().GetComponent<Canvas>()) return Root(*gameObject().GetComponent<Canvas>());
    return Place(p);
}

Canvas* RectTransform::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

void RectTransform::OnDestroy() {
    Tween::Cancel(&gameObject());
}

}  // namespace vel
