// Transition panel.
#include "game/flow/RunEffectPanel.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"

namespace vel {

// Runs a panel's transition through animator triggers: an opening panel fires TriOpen at start and
// is destroyed after timeRun, while CallClose only fires TriClose.
void RunEffectPanel::Start() {
    if (!startOpen) return;
    Fire("TriOpen");
    vel::Destroy(&gameObject(), timeRun);
}

void RunEffectPanel::CallClose() {
    Fire("TriClose");
}

void RunEffectPanel::Fire(const char* trigger) {
    if (auto* animator = gameObject().GetComponent<vel::Animator>()) animator->SetTrigger(trigger);
}

}  // namespace vel
