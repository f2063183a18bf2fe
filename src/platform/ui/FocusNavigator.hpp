// Keyboard and pad focus over the controls of whatever page or dialog is on top.
#pragma once

#include "platform/render/UiRenderer.hpp"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace vel {

class Canvas;
class GameObject;
class Selectable;

// Which controls can take the focus is not written page by page: a control can when it
// is interactable, a press at its centre would reach it and no canvas drawn above its
// own offers a control, so a dialog (its backdrop, or its canvas over the page's) hides
// the page under it and the dialog's own buttons are what Tab walks. Tab and
// Shift-Tab go in reading order (top to bottom, left to right), arrows and the d-pad
// to the nearest control that way (left and right step a slider that lies across),
// Enter and the pad's A press it.
class FocusNavigator {
  public:
    // Reads this frame's navigation from Input and moves or presses the focus.
    void Step();
    // The focus ring around the focused control, while keys or a pad are in use.
    void AppendRing(std::vector<UiVertex>& out) const;
    void Reset();

    [[nodiscard]] Selectable* focused() const;
    // The focused control's object name; empty when none.
    [[nodiscard]] std::string focusedName() const;
    // Where the ring is drawn: the focused control's rect in screen pixels.
    [[nodiscard]] glm::vec2 focusMin() const { return min_; }
    [[nodiscard]] glm::vec2 focusMax() const { return max_; }

    struct Candidate {
        Selectable* control = nullptr;
        const Canvas* canvas = nullptr;  // the root canvas it is drawn on
        glm::vec2 min{0.0f}, max{0.0f};  // screen pixels
        [[nodiscard]] glm::vec2 centre() const { return (min + max) * 0.5f; }
    };
    // The controls that may take the focus now, in reading order.
    [[nodiscard]] static std::vector<Candidate> Candidates();

  private:
    [[nodiscard]] bool FocusAlive() const;
    // Updates the focused control's rect; false when it is gone or covered.
    bool Locate();
    void Focus(const Candidate& c);

    GameObject* object_ = nullptr;  // the focused control's object (checked alive)
    Selectable* control_ = nullptr;
    glm::vec2 min_{0.0f}, max_{0.0f};
    bool ringShown_ = false;
    // Keys or the pad have moved the focus since the last touch: when the focused
    // control goes, the focus moves on to the next page or dialog by itself.
    bool engaged_ = false;
};

}  // namespace vel
