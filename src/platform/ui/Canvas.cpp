// Canvas registry and the canvas → screen fit.
#include "platform/ui/Canvas.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Device.hpp"
#include "platform/ui/Tween.hpp"

#include <algorithm>

namespace vel {
namespace {

// Tracks which canvases are enabled and puts the root ones in drawing order. OnEnable and
// OnDisable maintain one shared list of unowned pointers, and RootCanvases filters and sorts a
// copy. The counter stamps each enabling, so a canvas switched off and on again draws after its
// equals in sortingOrder.
struct CanvasRegistry {
    std::vector<Canvas*> live;
    long counter = 0;
};

CanvasRegistry& R() {
    static CanvasRegistry r;
    return r;
}

}  // namespace

CanvasFit Canvas::fit() const {
    return CanvasFit::Compute(referenceResolution, {static_cast<float>(Device::ScreenWidth()),
                                                    static_cast<float>(Device::ScreenHeight())});
}

void Canvas::OnEnable() {
    order_ = ++R().counter;
    R().live.push_back(this);
}

void Canvas::OnDisable() {
    auto& v = R().live;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : R().live) {
        // Starting at the parent keeps a canvas from finding itself and being skipped as nested.
        const GameObject* p = c->gameObject().parent();
        if (p && p->GetComponentInParent<Canvas>()) continue;  // drawn with its parent canvas
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->order_ < b->order_;
    });
    return out;
}

void CanvasGroup::OnDestroy() {
    Tween::Cancel(&gameObject());
}

}  // namespace vel
