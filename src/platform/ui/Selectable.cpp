// Interactable checks and state tints.
#include "platform/ui/Selectable.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

namespace vel {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    }
    return true;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pressed_ = true;
}
void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Selectable::LateUpdate() {
    Graphic* g = targetGraphic ? targetGraphic : gameObject().GetComponent<Graphic>();
    if (!g) return;
    g->tint = !IsInteractable() ? disabledTint : pressed_ ? pressedTint : normalTint;
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic = map.Map(targetGraphic);
}

}  // namespace vel
