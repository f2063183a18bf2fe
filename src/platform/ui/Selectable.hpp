// Base of the interactive controls: interactable flag, pressed and disabled tints.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/ui/PointerHandler.hpp"

#include <glm/glm.hpp>

namespace vel {

class Graphic;

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    // The graphic that shows the control's state; the first Graphic on the object
    // when not set.
    Graphic* targetGraphic = nullptr;
    glm::vec4 normalTint{1.0f}, pressedTint{0.78f, 0.78f, 0.78f, 1.0f},
        disabledTint{0.62f, 0.62f, 0.68f, 0.55f};
    // The control shrinks to this while it is held down.
    float pressedScale = 0.93f;

    // Interactable, active and not inside a non-interactable CanvasGroup.
    [[nodiscard]] bool IsInteractable() const;
    // What the script runner's `press NAME` does: a click for a button, a flip for a
    // toggle, focus for a text field. False when the control is not interactable.
    virtual bool Press() = 0;

    [[nodiscard]] bool WantsPress() const override { return true; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    bool pressed_ = false;
    float appliedScale_ = 1.0f;  // the press scale now on the transform
};

}  // namespace vel
