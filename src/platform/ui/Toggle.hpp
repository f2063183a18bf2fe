// On/off switches: a check graphic shown while on, and a change handler.
#pragma once

#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vel {

class Graphic;

class Toggle : public Behaviour<Toggle, Selectable> {
  public:
    Graphic* graphic = nullptr;  // shown while on
    UiEvent<bool> onValueChanged;

    [[nodiscard]] bool isOn() const { return isOn_; }
    // Sets the state; handlers run only when it changes and `notify` is set.
    void setIsOn(bool on, bool notify = true);
    bool Press() override;
    void OnPointerClick(const PointerEventData&) override { Press(); }
    void Awake() override { Refresh(); }
    void RemapReferences(const CloneMap& map) override;

  private:
    void Refresh();
    bool isOn_ = true;
};

}  // namespace vel
