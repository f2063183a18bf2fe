// CooldownKey and CooldownSkis: the menu's free-key and free-hoverboard boxes — a video
// for one key (or hoverboards) once the wait since the last grant is over; the wait's
// stamp is stored under "GetKey…" / "GetSkis…".
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class Image;
class Text;

class CooldownBox : public vel::Component {
  public:
    int secondsCooldown = 300;
    vel::Image* runProgress = nullptr;
    vel::Text* textNumMenu = nullptr;
    vel::GameObject* messageBox = nullptr;  // the box itself when empty
    bool allowClick = false;
    vel::Text* textTitle = nullptr;
    vel::Text* textInfo = nullptr;
    vel::Text* textStatus = nullptr;

    void RemapReferences(const vel::CloneMap& map) override;

    // Fills the box and starts its 1 s clock.
    void ShowMessageBox();
    void UpdateTime();
    void ButtonViewAdsClick();
    void ButtonCloseClick();

  protected:
    CooldownBox(std::string stampPrefix, std::string item, const std::vector<std::string>* title,
                const std::vector<std::string>* info);
    void RegisterCalls();

  private:
    vel::GameObject* Box() { return messageBox ? messageBox : &gameObject(); }
    void ShowCount();
    std::string stamp_, item_;
    const std::vector<std::string>* title_;
    const std::vector<std::string>* info_;
};

class CooldownKey : public vel::Behaviour<CooldownKey, CooldownBox> {
  public:
    CooldownKey();
};

class CooldownSkis : public vel::Behaviour<CooldownSkis, CooldownBox> {
  public:
    CooldownSkis();
};

}  // namespace vel
