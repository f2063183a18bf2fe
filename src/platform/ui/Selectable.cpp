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
    // Held down: the control sinks a little. Applied as a factor so scale tweens on the
    // same object keep their own value.
    const float scale = pressed_ && IsInteractable() ? pressedScale : 1.0f;
    if (scale != appliedScale_) {
        Transform& t = gameObject().transform();
        t.setLocalScale(t.localScale() * (scale / appliedScale_));
        appliedScale_ = scale;
    }
    Graphic* g = targetGraphic ? targetGraphic : gameObject().GetComponent<Graphic>();
    if (!g) return;
    g->tint = !IsInteractable() ? disabledTint : pressed_ ? pressedTint : normalTint;
}

void Selectable::OnDisable() {
    // A control hidden while held comes back at its own size.
    pressed_ = false;
    if (appliedScale_ != 1.0f) {
        Transform& t = gameObject().transform();
        t.setLocalScale(t.localScale() / appliedScale_);
        appliedScale_ = 1.0f;
    }
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic = map.Map(targetGraphic);
}

}  // namespace vel
