// RunEffectViewEnemy: the race panel: the opponent's picture during a race, then who won,
// the win counter and its milestone bonus, and the hand-over to the result box.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace vel {

class Animator;
class Image;
class Text;

// What one counted win pays: coins, the milestone reached and its tier ("3", "10", "30").
struct WinMilestone {
    int bonusCoins = 0;
    int bonusWin = 0;  // the highest milestone paid after this win
    int tier = 0;      // 0: no milestone reached with this win
};

class RunEffectViewEnemy : public vel::Behaviour<RunEffectViewEnemy> {
  public:
    RunEffectViewEnemy();

    vel::Text* textMessage = nullptr;
    glm::vec4 colorWin{0.1f, 0.8f, 0.2f, 1.0f};
    glm::vec4 colorLose{0.9f, 0.15f, 0.15f, 1.0f};
    vel::AudioClipPtr audioEffect;
    vel::Image* avatarEnemy = nullptr;
    vel::Image* imageCheck = nullptr;  // the opponent's live picture
    vel::GameObject* imageLoading = nullptr;
    vel::Animator* myAni = nullptr;
    bool statusRun = false;  // the result of this race was shown
    vel::GameObject* modelResultOnline = nullptr;
    bool mesWin = true;
    std::string stringTitle;
    int bonusCoins = 0;
    // How long the result shows on the panel before the result box (the animation's length).
    float timeShowResult = 2.0f;
    // The result box's background and its two colours.
    vel::Image* backgroundResult = nullptr;
    glm::vec4 colorBackgroundWin{0.2f, 0.55f, 0.25f, 0.85f};
    glm::vec4 colorBackgroundLose{0.55f, 0.2f, 0.2f, 0.85f};
    // "WIN ? TIMES" per language; "?" becomes the milestone.
    std::vector<std::string> playWinXTimes{"WIN ? TIMES!"};

    // The milestone rule: what the win that made `totalWin` pays when `bonusWin` was paid.
    [[nodiscard]] static WinMilestone Milestone(int totalWin, int bonusWin);

    // At the start of a race's run: the opponent's avatar, waiting for the picture.
    void ResetView();
    // The race result, once per race; later calls are ignored. Shows the panel if needed.
    void StartView(bool gameWin);
    // End of the result animation: the banner, the pose and the result box.
    void HideEffect();

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    void Trigger(const char* set);
};

}  // namespace vel
