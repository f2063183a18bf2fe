// A full-screen (or any-size) invisible touch target with down, up and held handlers.
#pragma once

#include "platform/ui/Graphic.hpp"
#include "platform/ui/PointerHandler.hpp"
#include "platform/ui/UiEvent.hpp"

namespace vel {

// Handlers get the pointer position in screen pixels (origin bottom left), as the
// game's swipe recogniser expects. Drawn as nothing; it only catches the pointer.
class TouchArea : public Behaviour<TouchArea, Graphic>, public PointerHandler {
  public:
    UiEvent<glm::vec2> onPointerDown, onPointerUp, onPointerHeld;

    // Anchors the object's RectTransform to fill its parent (adds one when missing).
    void Awake() override;
    // Invisible: a touch area takes presses over its rectangle and draws nothing.
    void Populate(UiMesh&, const UiPlacement&, float) override {}
    [[nodiscard]] bool WantsPress() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override {
        onPointerDown.Invoke(e.screenPosition);
    }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e.screenPosition); }
    void OnPointerHeld(const PointerEventData& e) override {
        onPointerHeld.Invoke(e.screenPosition);
    }
};

}  // namespace vel
