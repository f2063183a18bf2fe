// The live mesh renderers.
#include "platform/render/MeshRenderer.hpp"

#include "platform/core/GameObject.hpp"

namespace vel {
namespace {
// Tracks the enabled mesh renderers in one registry, which All() exposes by reference, so the list
// can change while a caller holds it.
detail::Registry<MeshRenderer>& Renderers() {
    static auto* r = new detail::Registry<MeshRenderer>;  // outlives every component
    return *r;
}
}  // namespace

MeshRenderer::~MeshRenderer() { Renderers().Remove(this); }
void MeshRenderer::OnEnable() { Renderers().Add(this); }
void MeshRenderer::OnDisable() { Renderers().Remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return Renderers().items(); }

void SetAllRenderers(GameObject& root, bool enabled) {
    // The subtree is gathered first, so the walk is over before any renderer is switched.
    std::vector<MeshRenderer*> all;
    root.GetComponentsInChildren<MeshRenderer>(all, true);
    for (MeshRenderer* r : all) r->setEnabled(enabled);
}

}  // namespace vel
