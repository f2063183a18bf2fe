// What UI controls receive from the pointer: presses, clicks, holds and drags.
#pragma once

#include <glm/glm.hpp>

namespace vel {

class GameObject;

struct PointerEventData {
    glm::vec2 screenPosition{0.0f};  // pixels, origin bottom left
    glm::vec2 position{0.0f};        // canvas units of the receiver's canvas
    glm::vec2 pressPosition{0.0f};   // canvas units where the press began
    glm::vec2 delta{0.0f};           // canvas units moved since the last event
    GameObject* hit = nullptr;       // the element the pointer is over
};

// Mixed into components that take pointer events. The UI system sends a press to the
// nearest handler at or above the element hit that wants presses, and a drag to the
// nearest that wants drags.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    [[nodiscard]] virtual bool WantsPress() const { return false; }
    [[nodiscard]] virtual bool WantsDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    // Released over the same handler it went down on, without a drag in between.
    virtual void OnPointerClick(const PointerEventData&) {}
    // Every frame while the press lasts, from the frame it went down.
    virtual void OnPointerHeld(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // Another element took the press (focus moves away from text fields).
    virtual void OnDeselect() {}
};

}  // namespace vel
