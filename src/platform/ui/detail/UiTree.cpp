// Depth-first UI traversal shared by drawing and hit-testing.
#include "platform/ui/detail/UiTree.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Device.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ScrollList.hpp"

#include <algorithm>

namespace vel::detail {
namespace {

// Walks the root canvases depth-first and hands the callback one node per active object. WalkUi
// makes the starting node from the canvas fit and root placement. Visit takes the node by value,
// so the placement, alpha and clip that one object changes reach its children but not its
// siblings.
void Visit(GameObject* o, UiNode node, const std::function<void(const UiNode&)>& visit) {
    if (!o->activeInHierarchy()) return;
    node.object = o;
    if (auto* rt = o->GetComponent<RectTransform>(); rt && !o->GetComponent<Canvas>()) {
        node.placement = rt->Place(node.placement);
    }
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
        node.alpha *= g->alpha;
        node.raycasts = node.raycasts && g->blocksRaycasts;
    }
    auto* scroll = o->GetComponent<ScrollList>();
    // Done before the visit and the child loop, so both see the rebuilt list. Hit tests walk this
    // way too, so they also rebuild.
    if (scroll && scroll->enabled()) scroll->Rebuild();
    visit(node);
    if (scroll && scroll->enabled()) {
        // Children show only inside the list's own rect.
        glm::vec2 a = node.placement.canvasMin(), b = node.placement.canvasMax();
        if (node.clipped) {
            a = glm::max(a, node.clipMin);
            b = glm::min(b, node.clipMax);
        }
        node.clipped = true;
        node.clipMin = a;
        // Keeps the clip from turning inside out when nested lists do not overlap: a low y of 200
        // and a high y of 150 become a rect of zero height at 200.
        node.clipMax = glm::max(a, b);
    }
    for (auto& child : o->children()) Visit(child.get(), node, visit);
}

}  // namespace

void WalkUi(const std::function<void(const UiNode&)>& visit) {
    const glm::vec2 screen{static_cast<float>(Device::ScreenWidth()),
                           static_cast<float>(Device::ScreenHeight())};
    for (Canvas* c : Canvas::RootCanvases()) {
        UiNode node;
        node.canvas = c;
        node.fit = CanvasFit::Compute(c->referenceResolution, screen);
        node.placement = RectTransform::Root(*c);
        Visit(&c->gameObject(), node, visit);
    }
}

}  // namespace vel::detail
