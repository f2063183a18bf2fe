// MessageSaveMe: the continue offer after a crash — keys or a video against a short
// countdown; giving up or running out ends the run.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <glm/glm.hpp>

#include <string>

namespace vel {

class Image;
class Text;

class MessageSaveMe : public vel::Behaviour<MessageSaveMe> {
  public:
    vel::Image* iconCooldown = nullptr;
    vel::Text* textCooldown = nullptr;
    vel::Text* textKey = nullptr;
    vel::Text* totalTextKey = nullptr;
    vel::Text* textSaveMe = nullptr;
    glm::vec4 colorTextCooldownDefault{1.0f};
    glm::vec4 colorTextCoolDown{1.0f, 0.2f, 0.2f, 1.0f};
    int timeCooldown = 3;  // seconds
    bool mesShow = false;
    int totalTime = 0;  // physics steps of the offer
    int tunTime = 0;    // physics steps elapsed
    int maxTime = 0;    // seconds left on the display

    MessageSaveMe();
    MessageSaveMe(const MessageSaveMe& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartShowMessage();
    void ButtonSaveMeClick();
    void OnFreeClick();
    void WatchAds();
    void CallReward(bool obj);
    void CompleteMethod(bool completed, const std::string& advertiser);
    void AdsManager_AdResult(bool isSuccess);
    void HandleClickAdsDone();
    void PanelOutsideClick();

    void FixedUpdate() override;
    void Update() override;

    // The run ends as when the offer runs out: the welcome bonus on the first game over
    // of an installation, else game over.
    static void EndRun();

  private:
    vel::Routine StartCooldown();
    void ShowCooldown();
    int openedFrame_ = -1;
};

}  // namespace vel
