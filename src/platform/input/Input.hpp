// Pointer (mouse or first touch), keys and the device back key, for one frame.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace vel {

enum class SwipeDirection { Left, Right, Up, Down };

// Screen pixels, origin bottom left. Window events and the headless script runner
// both feed the same queue, so the game sees the same input either way.
class Input {
  public:
    // Pointer state of this frame.
    [[nodiscard]] static bool GetPointerDown();  // went down this frame
    [[nodiscard]] static bool GetPointer();      // held
    [[nodiscard]] static bool GetPointerUp();    // went up this frame
    [[nodiscard]] static glm::vec2 pointerPosition();
    // Keys by name ("escape", "backspace", "left", "a", "space", ...).
    [[nodiscard]] static bool GetKeyDown(const std::string& name);
    [[nodiscard]] static bool GetKey(const std::string& name);
    // The device back key (Escape, Backspace, Android back) went down this frame.
    [[nodiscard]] static bool backPressed();
    // The window was asked to close this frame.
    [[nodiscard]] static bool quitRequested();

    // Keys that went down this frame, key-repeat strokes included (text editing).
    [[nodiscard]] static const std::vector<std::string>& keysTyped();
    // UTF-8 text typed this frame (SDL text input, or QueueText).
    [[nodiscard]] static const std::string& textTyped();

    // While a text field has the keyboard, letters and Space type instead of steering
    // and Backspace edits instead of acting as the back key. The window build starts
    // and stops the platform's text input from this flag.
    static void SetTextInputActive(bool active);
    [[nodiscard]] static bool textInputActive();
    // Arrow keys, WASD and Space play swipes and double taps (on by default).
    static void SetKeySwipes(bool enabled);

    // Feeding: events queue up and take effect at the next BeginFrame. A frame takes
    // at most one pointer transition and one transition per key; later events wait for
    // the next frame, so a quick click still shows its down and its up.
    static void QueuePointerDown(float x, float y);
    static void QueuePointerMove(float x, float y);
    static void QueuePointerUp(float x, float y);
    static void QueueKey(const std::string& name, bool down, bool repeat = false);
    static void QueueText(const std::string& utf8);
    static void QueueQuit();
    // A synthetic pointer swipe across the screen centre, played over a few frames;
    // arrow keys, WASD and the script's `swipe` use it. `doubletap` is two taps.
    static void QueueSwipe(SwipeDirection dir);
    static void QueueDoubleTap();

    // Engine side: applies the queued events for this frame.
    static void BeginFrame();
    static void Reset();
};

}  // namespace vel
