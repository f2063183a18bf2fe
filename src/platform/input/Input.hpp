// Pointer (mouse or first touch), keys and the device back key, for one frame.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace vel {

enum class SwipeDirection { Left, Right, Up, Down };

// The device the player touched last: the prompts show its buttons.
enum class InputDevice { Touch, Keyboard, Pad };

// Game controller buttons the game reads (SDL's standard layout: A bottom, B right,
// X left, Y top), with the d-pad; the left stick arrives as d-pad presses.
enum class PadButton { A, B, X, Y, Start, Up, Down, Left, Right };

// What the keyboard and the pad can do in a run. Each has one key, remappable.
enum class InputAction { Left, Right, Jump, Roll, Hoverboard, Pause };
inline constexpr int kInputActionCount = 6;

// Focus moves asked for this frame (Tab, Shift-Tab, arrows, d-pad outside a run).
enum class NavMove { None, Next, Previous, Up, Down, Left, Right };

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
    // The bound keys play swipes and double taps (on by default).
    static void SetKeySwipes(bool enabled);

    // Steering: while a run is in play with nothing over it, the bound keys and the
    // pad's d-pad, stick and buttons steer the hero; otherwise directions move the
    // focus of the menus, Enter or A activates and B goes back. The game sets it.
    static void SetSteering(bool steering);
    [[nodiscard]] static bool steering();

    // Key bindings by action; defaults: arrows, Space for the board, P to pause.
    [[nodiscard]] static const std::string& KeyBinding(InputAction action);
    static void SetKeyBinding(InputAction action, const std::string& key);
    static void ResetKeyBindings();
    [[nodiscard]] static const std::string& DefaultKeyBinding(InputAction action);
    // The action bound to `key`, if any.
    [[nodiscard]] static bool ActionOfKey(const std::string& key, InputAction& action);
    // While a controls row waits for a key, keys neither steer, navigate nor go back.
    static void SetKeyCapture(bool capture);
    [[nodiscard]] static bool keyCapture();

    // Pad state of this frame.
    [[nodiscard]] static bool GetPadDown(PadButton button);
    [[nodiscard]] static bool GetPad(PadButton button);
    [[nodiscard]] static bool GetPadUp(PadButton button);
    // Parses "a", "b", "x", "y", "start", "up", "down", "left", "right".
    [[nodiscard]] static bool ParsePadButton(const std::string& name, PadButton& out);
    // The pause action (its key, or the pad's Start) went down this frame.
    [[nodiscard]] static bool pausePressed();
    // Focus navigation and activation asked for this frame (outside steering, and Tab
    // always).
    [[nodiscard]] static NavMove navMove();
    [[nodiscard]] static bool activatePressed();

    [[nodiscard]] static InputDevice lastDevice();
    [[nodiscard]] static const char* DeviceName(InputDevice device);

    // Feeding: events queue up and take effect at the next BeginFrame. A frame takes
    // at most one pointer transition and one transition per key; later events wait for
    // the next frame, so a quick click still shows its down and its up.
    static void QueuePointerDown(float x, float y);
    static void QueuePointerMove(float x, float y);
    static void QueuePointerUp(float x, float y);
    static void QueueKey(const std::string& name, bool down, bool repeat = false);
    static void QueueText(const std::string& utf8);
    static void QueueQuit();
    // A pad button went down or up; real controllers and the script's `pad` both come
    // here, so both take the same path.
    static void QueuePadButton(PadButton button, bool down);
    // A synthetic pointer swipe across the screen centre, played over a few frames, as
    // the script's `swipe` plays it (the bound keys and the pad play the same gesture).
    // `doubletap` is two taps.
    static void QueueSwipe(SwipeDirection dir);
    static void QueueDoubleTap();

    // Engine side: applies the queued events for this frame.
    static void BeginFrame();
    static void Reset();
};

}  // namespace vel
