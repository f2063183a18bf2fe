// PanelBonusTimer: counts down while shown, then hides the panel.
#include "game/progression/PanelBonusTimer.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"

namespace vel {

void PanelBonusTimer::OnEnable() {
    left_ = timeShow;
}

void PanelBonusTimer::Update() {
    left_ -= vel::Time::deltaTime();
    if (left_ <= 0.0f) gameObject().SetActive(false);
}

}  // namespace vel
