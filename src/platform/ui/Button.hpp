// Buttons: click handlers, run on release over the button.
#pragma once

#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vel {

class Button : public Behaviour<Button, Selectable> {
  public:
    UiEvent<> onClick;
    // Runs the click handlers when interactable; false otherwise.
    bool Click();
    bool Press() override { return Click(); }
    void OnPointerClick(const PointerEventData&) override { Click(); }
};

}  // namespace vel
