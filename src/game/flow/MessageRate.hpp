// MessageRate: the rating question after a new high score.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class Text;

class MessageRate : public vel::Behaviour<MessageRate> {
  public:
    vel::Text* textDes = nullptr;
    vel::GameObject* iconHand = nullptr;
    std::vector<vel::GameObject*> startRate;  // five stars
    bool checkAchievement = false;            // the instance on the results page
    // The store's details address; the application's identifier goes in its "id" key.
    std::string storeLink = "https://play.google.com/store/apps/details";
    std::string applicationId = "com.velmora.dash";

    MessageRate();
    MessageRate(const MessageRate& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartShowMessage();
    void ButtonRateClick(int rate);
    void ButtonCloseClick();
    // The five star buttons.
    void ButtonRate1() { ButtonRateClick(1); }
    void ButtonRate2() { ButtonRateClick(2); }
    void ButtonRate3() { ButtonRateClick(3); }
    void ButtonRate4() { ButtonRateClick(4); }
    void ButtonRate5() { ButtonRateClick(5); }
    // The store page the last 4- or 5-star rating opened (empty when none).
    [[nodiscard]] const std::string& openedStorePage() const { return openedStore_; }

  private:
    std::string openedStore_;
};

}  // namespace vel
