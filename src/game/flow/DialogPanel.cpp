// DialogPanel: open and close with animation triggers.
#include "game/flow/DialogPanel.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

void DialogPanel::OnEnable() {
    // Forgets a countdown cut off by an earlier hide, so a panel shown again is not switched off a
    // moment later.
    closing_ = -1.0f;
}

void DialogPanel::Update() {
    // A negative value means no close is running. A close starts from timeClose, 0.3 by default,
    // and hides the object in the frame where the rest reaches 0 or falls below it.
    if (closing_ < 0.0f) return;
    closing_ -= vel::Time::unscaledDeltaTime();
    if (closing_ <= 0.0f) {
        closing_ = -1.0f;
        gameObject().SetActive(false);
    }
}

void DialogPanel::Open(vel::GameObject* g) {
    if (!g) return;
    g->SetActive(true);
    // An object reopened during its closing animation is still active, so OnEnable does not run
    // and the countdown has to be stopped here.
    if (auto* d = g->GetComponent<DialogPanel>()) d->closing_ = -1.0f;
    if (auto* a = g->GetComponent<vel::Animator>()) {
        a->ResetTrigger("TriClose");
        a->SetTrigger("TriOpen");
    }
}

void DialogPanel::Close(vel::GameObject* g) {
    if (!g || !g->activeInHierarchy()) {
        // Turns off the object's own switch even under an inactive parent, so it stays hidden when
        // that parent is shown again.
        if (g) g->SetActive(false);
        return;
    }
    auto* a = g->GetComponent<vel::Animator>();
    if (!a) {
        g->SetActive(false);
        return;
    }
    a->ResetTrigger("TriOpen");
    a->SetTrigger("TriClose");
    auto* d = g->GetComponent<DialogPanel>();
    // Update does the hiding, so an animated object without this component is given one.
    if (!d) d = g->AddComponent<DialogPanel>();
    d->closing_ = d->timeClose;
}

bool DialogPanel::IsOpen(const vel::GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* d = g->GetComponent<DialogPanel>();
    return !d || d->closing_ < 0.0f;
}

void DialogPanel::Show(vel::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}

void DialogPanel::SetText(vel::Text* t, const std::string& value) {
    if (t) t->text = value;
}

void DialogPanel::UseFontA(vel::Text* t) {
    const FontName font = AllLanguages::FontA();
    if (t && !font.empty()) t->font = font;
}

void DialogPanel::ButtonSound() {
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

}  // namespace vel
