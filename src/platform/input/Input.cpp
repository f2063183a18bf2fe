// Pointer, keys and the back key: a queue of events applied once per frame.
#include "platform/input/Input.hpp"

#include "platform/core/Time.hpp"
#include "platform/io/Device.hpp"

#include <array>
#include <deque>
#include <unordered_set>

namespace vel {
namespace {

// Turns raw pointer, key, text, pad and quit events into state that holds still for one frame. The
// Queue calls only store events; BeginFrame clears the one-frame flags, then hands the stored
// events in order to Apply until one has to wait. While steering, key and pad presses that map to
// a move are turned into pointer gestures, which play one event per frame from the next
// BeginFrame; outside steering they set menu navigation flags. All of this shares the single
// InputState behind S(), so the getters describe a frame once BeginFrame has run for it.
struct Event {
    enum class Kind { Down, Move, Up, Key, Text, Quit, Pad };
    Kind kind = Kind::Move;
    glm::vec2 pos{0.0f};
    std::string name;  // key name or typed text
    bool down = false;
    bool repeat = false;
    bool synthetic = false;  // a gesture played for a key or pad button, not a finger
    PadButton button = PadButton::A;
};

// Button values index the pad arrays, so this must stay above the largest PadButton value.
constexpr int kPadButtons = 9;
// A second press of A this soon after the first rides the board instead of jumping.
constexpr float kDoublePressSeconds = 0.3f;

// Indexed by the InputAction value, so the order here must follow that enum.
const std::array<std::string, kInputActionCount>& DefaultBindings() {
    static const std::array<std::string, kInputActionCount> d{"left", "right", "up",
                                                              "down", "space", "p"};
    return d;
}

struct InputState {
    // Real events wait here for the next BeginFrame.
    std::deque<Event> pending;
    // Synthetic gestures: one list of events per coming frame.
    std::deque<std::vector<Event>> gestureFrames;

    // Held lasts across frames; down and up are true just for the frame in which the transition
    // was applied.
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    glm::vec2 pointer{0.0f};
    std::unordered_set<std::string> keysHeld, keysDown, keysUp;
    // typed lists key presses together with their auto-repeats, while text below collects the
    // entered characters.
    std::vector<std::string> typed;
    std::string text;
    bool back = false, quit = false;
    bool textInputActive = false;
    bool keySwipes = true;

    // steering turns keys and pad buttons into gestures instead of menu moves; capture records a
    // key press without letting it act.
    bool steering = false, capture = false;
    std::array<std::string, kInputActionCount> bindings = DefaultBindings();
    std::array<bool, kPadButtons> padHeld{}, padDown{}, padUp{};
    bool pause = false, activate = false;
    NavMove nav = NavMove::None;
    InputDevice device = InputDevice::Touch;
    // Far enough back that the first press of A, even at time 0, does not fall within the
    // double-press window.
    float lastJumpPress = -1000.0f;
};

InputState& S() {
    static InputState s;
    return s;
}

Event PointerEvent(Event::Kind kind, glm::vec2 p) {
    Event e;
    e.kind = kind;
    e.pos = p;
    return e;
}

// Appends a gesture of one event per frame after any gesture still playing.
void QueueGesture(std::vector<Event> frames, bool synthetic) {
    // Each event gets a frame of its own, so code that polls once per frame sees press, movement
    // and release apart.
    for (Event& e : frames) {
        e.synthetic = synthetic;
        S().gestureFrames.push_back({e});
    }
}

// Distances scale from a 480 by 800 reference: on a screen 960 pixels wide a left swipe starts at
// x = 480 and moves through 380, 280 and 180. The release repeats the last position, so it adds no
// movement. Positive y is up.
std::vector<Event> SwipeGesture(SwipeDirection dir) {
    const float w = static_cast<float>(Device::ScreenWidth());
    const float h = static_cast<float>(Device::ScreenHeight());
    const glm::vec2 centre{w * 0.5f, h * 0.5f};
    // 150 reference pixels: well past any swipe threshold, well inside the screen.
    glm::vec2 delta{0.0f};
    switch (dir) {
        case SwipeDirection::Left:
            delta = {-150.0f * w / 480.0f, 0.0f};
            break;
        case SwipeDirection::Right:
            delta = {150.0f * w / 480.0f, 0.0f};
            break;
        case SwipeDirection::Up:
            delta = {0.0f, 150.0f * h / 800.0f};
            break;
        case SwipeDirection::Down:
            delta = {0.0f, -150.0f * h / 800.0f};
            break;
    }
    return {PointerEvent(Event::Kind::Down, centre),
            PointerEvent(Event::Kind::Move, centre + delta / 3.0f),
            PointerEvent(Event::Kind::Move, centre + delta * (2.0f / 3.0f)),
            PointerEvent(Event::Kind::Move, centre + delta),
            PointerEvent(Event::Kind::Up, centre + delta)};
}

std::vector<Event> DoubleTapGesture() {
    const glm::vec2 centre{Device::ScreenWidth() * 0.5f, Device::ScreenHeight() * 0.5f};
    return {PointerEvent(Event::Kind::Down, centre), PointerEvent(Event::Kind::Up, centre),
            PointerEvent(Event::Kind::Down, centre), PointerEvent(Event::Kind::Up, centre)};
}

// Keys and pad buttons steer by playing the very gesture a finger would make, so they
// reach the hero through the swipe recognizer and its buffering, never beside it.
void DoAction(InputAction a) {
    switch (a) {
        case InputAction::Left:
            QueueGesture(SwipeGesture(SwipeDirection::Left), true);
            break;
        case InputAction::Right:
            QueueGesture(SwipeGesture(SwipeDirection::Right), true);
            break;
        case InputAction::Jump:
            QueueGesture(SwipeGesture(SwipeDirection::Up), true);
            break;
        case InputAction::Roll:
            QueueGesture(SwipeGesture(SwipeDirection::Down), true);
            break;
        case InputAction::Hoverboard:
            QueueGesture(DoubleTapGesture(), true);
            break;
        case InputAction::Pause:
            // Pause has no gesture: its flag can be read in the same frame as the press, while
            // gestures start a frame later.
            S().pause = true;
            break;
    }
}

NavMove ArrowMove(const std::string& name) {
    if (name == "up") return NavMove::Up;
    if (name == "down") return NavMove::Down;
    if (name == "left") return NavMove::Left;
    if (name == "right") return NavMove::Right;
    return NavMove::None;
}

// During text entry backspace has to stay an editing key; escape and back still count.
bool IsBackKey(const std::string& name) {
    if (name == "escape" || name == "back") return true;
    return name == "backspace" && !S().textInputActive;
}

void ApplyKey(const std::string& name) {
    InputState& s = S();
    // Text entry suppresses steering and navigation, but Apply has already set the back flag by
    // this point.
    if (s.textInputActive) return;
    // Tested before steering, so tab sets nav in either mode. Shift counts if its own press was
    // applied earlier.
    if (name == "tab") {
        s.nav = s.keysHeld.count("shift") ? NavMove::Previous : NavMove::Next;
        return;
    }
    if (s.steering) {
        InputAction a;
        // ActionOfKey writes a only when it returns true, so the unset value is not used. With key
        // swipes off no bound key acts here, pause included.
        if (s.keySwipes && Input::ActionOfKey(name, a)) DoAction(a);
        return;
    }
    if (name == "return") {
        s.activate = true;
        return;
    }
    if (const NavMove m = ArrowMove(name); m != NavMove::None) s.nav = m;
}

void ApplyPad(PadButton b) {
    InputState& s = S();
    if (s.steering) {
        switch (b) {
            case PadButton::Left: DoAction(InputAction::Left); break;
            case PadButton::Right: DoAction(InputAction::Right); break;
            case PadButton::Up: DoAction(InputAction::Jump); break;
            case PadButton::Down:
            case PadButton::B: DoAction(InputAction::Roll); break;
            case PadButton::X: DoAction(InputAction::Hoverboard); break;
            case PadButton::Start: DoAction(InputAction::Pause); break;
            case PadButton::A: {
                // Unscaled time keeps the window at 0.3 seconds whatever the game's time scale is.
                const float now = Time::unscaledTime();
                // A at 10.0 s queues a jump, and A at 10.2 s queues the double tap behind it
                // without cancelling the jump. Clearing the stamp makes a third press at 10.3 s a
                // jump again.
                if (now - s.lastJumpPress <= kDoublePressSeconds) {
                    s.lastJumpPress = -1000.0f;
                    DoAction(InputAction::Hoverboard);
                } else {
                    s.lastJumpPress = now;
                    DoAction(InputAction::Jump);
                }
                break;
            }
            case PadButton::Y: break;
        }
        return;
    }
    switch (b) {
        case PadButton::Up: s.nav = NavMove::Up; break;
        case PadButton::Down: s.nav = NavMove::Down; break;
        case PadButton::Left: s.nav = NavMove::Left; break;
        case PadButton::Right: s.nav = NavMove::Right; break;
        case PadButton::A: s.activate = true; break;
        case PadButton::B: s.back = true; break;
        case PadButton::Start: s.pause = true; break;
        case PadButton::X:
        case PadButton::Y: break;
    }
}

// Applies one event; false when it must wait for the next frame because this frame
// already saw the same kind of transition.
bool Apply(const Event& e) {
    InputState& s = S();
    switch (e.kind) {
        case Event::Kind::Down:
            if (s.pointerDown || s.pointerUp) return false;
            if (s.pointerHeld) {  // a second down without an up: treat as a move
                s.pointer = e.pos;
                return true;
            }
            s.pointerHeld = s.pointerDown = true;
            s.pointer = e.pos;
            // Played gestures leave the last device as the keyboard or pad that caused them.
            if (!e.synthetic) s.device = InputDevice::Touch;
            return true;
        case Event::Kind::Move:
            // After a press or release this frame, moves wait so the transition keeps
            // its own position.
            if (s.pointerDown || s.pointerUp) return false;
            s.pointer = e.pos;
            return true;
        case Event::Kind::Up:
            if (!s.pointerHeld) return true;  // stray up (pointer went down elsewhere)
            if (s.pointerDown || s.pointerUp) return false;
            s.pointerHeld = false;
            s.pointerUp = true;
            s.pointer = e.pos;
            return true;
        case Event::Kind::Key:
            if (e.down && e.repeat) {
                // Repeats only feed the typed list; they do not steer again or count as a new
                // press.
                s.typed.push_back(e.name);
                return true;
            }
            // Only a second transition of the same key has to wait; different keys can change in
            // the same frame.
            if (s.keysDown.count(e.name) || s.keysUp.count(e.name)) return false;
            if (e.down) {
                if (s.keysHeld.count(e.name)) return true;
                s.keysHeld.insert(e.name);
                s.keysDown.insert(e.name);
                s.typed.push_back(e.name);
                s.device = InputDevice::Keyboard;
                // The press is already in keysDown and typed, so the capturing code can read it.
                // Stopping here keeps it from steering, navigating or going back.
                if (s.capture) return true;  // a controls row takes the key as it is
                if (IsBackKey(e.name)) s.back = true;
                ApplyKey(e.name);
            } else if (s.keysHeld.erase(e.name)) {
                s.keysUp.insert(e.name);
            }
            return true;
        case Event::Kind::Text:
            s.text += e.name;
            return true;
        case Event::Kind::Quit:
            s.quit = true;
            return true;
        case Event::Kind::Pad: {
            const auto i = static_cast<size_t>(e.button);
            if (s.padDown[i] || s.padUp[i]) return false;
            if (e.down) {
                if (s.padHeld[i]) return true;
                s.padHeld[i] = s.padDown[i] = true;
                s.device = InputDevice::Pad;
                ApplyPad(e.button);
            } else if (s.padHeld[i]) {
                s.padHeld[i] = false;
                s.padUp[i] = true;
            }
            return true;
        }
    }
    return true;
}

}  // namespace

bool Input::GetPointerDown() {
    return S().pointerDown;
}
bool Input::GetPointer() {
    return S().pointerHeld;
}
bool Input::GetPointerUp() {
    return S().pointerUp;
}
glm::vec2 Input::pointerPosition() {
    return S().pointer;
}
bool Input::GetKeyDown(const std::string& name) {
    return S().keysDown.count(name) > 0;
}
bool Input::GetKey(const std::string& name) {
    return S().keysHeld.count(name) > 0;
}
bool Input::backPressed() {
    return S().back;
}
bool Input::quitRequested() {
    return S().quit;
}
// The reference is to the live list, which the next BeginFrame clears; copy it to keep the names
// longer.
const std::vector<std::string>& Input::keysTyped() {
    return S().typed;
}
const std::string& Input::textTyped() {
    return S().text;
}
void Input::SetTextInputActive(bool active) {
    S().textInputActive = active;
}
bool Input::textInputActive() {
    return S().textInputActive;
}
void Input::SetKeySwipes(bool enabled) {
    S().keySwipes = enabled;
}
void Input::SetSteering(bool steering) {
    S().steering = steering;
}
bool Input::steering() {
    return S().steering;
}
const std::string& Input::KeyBinding(InputAction action) {
    return S().bindings[static_cast<size_t>(action)];
}
// The key is not taken away from another action that already has it; ActionOfKey then picks the
// action with the lowest value.
void Input::SetKeyBinding(InputAction action, const std::string& key) {
    S().bindings[static_cast<size_t>(action)] = key;
}
void Input::ResetKeyBindings() {
    S().bindings = DefaultBindings();
}
const std::string& Input::DefaultKeyBinding(InputAction action) {
    return DefaultBindings()[static_cast<size_t>(action)];
}
bool Input::ActionOfKey(const std::string& key, InputAction& action) {
    if (key.empty()) return false;
    const auto& b = S().bindings;
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i] == key) {
            action = static_cast<InputAction>(i);
            return true;
        }
    }
    return false;
}
void Input::SetKeyCapture(bool capture) {
    S().capture = capture;
}
bool Input::keyCapture() {
    return S().capture;
}
bool Input::GetPadDown(PadButton button) {
    return S().padDown[static_cast<size_t>(button)];
}
bool Input::GetPad(PadButton button) {
    return S().padHeld[static_cast<size_t>(button)];
}
bool Input::GetPadUp(PadButton button) {
    return S().padUp[static_cast<size_t>(button)];
}
// Names must match exactly, in lower case; on failure out keeps its value.
bool Input::ParsePadButton(const std::string& name, PadButton& out) {
    static const std::pair<const char*, PadButton> names[] = {
        {"a", PadButton::A},         {"b", PadButton::B},       {"x", PadButton::X},
        {"y", PadButton::Y},         {"start", PadButton::Start}, {"up", PadButton::Up},
        {"down", PadButton::Down},   {"left", PadButton::Left}, {"right", PadButton::Right}};
    for (const auto& [n, b] : names) {
        if (name == n) {
            out = b;
            return true;
        }
    }
    return false;
}
bool Input::pausePressed() {
    return S().pause;
}
NavMove Input::navMove() {
    return S().nav;
}
bool Input::activatePressed() {
    return S().activate;
}
InputDevice Input::lastDevice() {
    return S().device;
}
const char* Input::DeviceName(InputDevice device) {
    switch (device) {
        case InputDevice::Touch: return "touch";
        case InputDevice::Keyboard: return "keyboard";
        case InputDevice::Pad: return "pad";
    }
    return "touch";
}

// Queue calls change nothing a getter can see until the next BeginFrame. There is no locking, so
// they belong on the thread that runs BeginFrame.
void Input::QueuePointerDown(float x, float y) {
    S().pending.push_back(PointerEvent(Event::Kind::Down, {x, y}));
}
void Input::QueuePointerMove(float x, float y) {
    S().pending.push_back(PointerEvent(Event::Kind::Move, {x, y}));
}
void Input::QueuePointerUp(float x, float y) {
    S().pending.push_back(PointerEvent(Event::Kind::Up, {x, y}));
}
void Input::QueueKey(const std::string& name, bool down, bool repeat) {
    Event e;
    e.kind = Event::Kind::Key;
    e.name = name;
    e.down = down;
    e.repeat = repeat;
    S().pending.push_back(std::move(e));
}
void Input::QueueText(const std::string& utf8) {
    Event e;
    e.kind = Event::Kind::Text;
    e.name = utf8;
    S().pending.push_back(std::move(e));
}
void Input::QueueQuit() {
    Event e;
    e.kind = Event::Kind::Quit;
    S().pending.push_back(std::move(e));
}
void Input::QueuePadButton(PadButton button, bool down) {
    Event e;
    e.kind = Event::Kind::Pad;
    e.button = button;
    e.down = down;
    S().pending.push_back(std::move(e));
}

// Not marked synthetic, so unlike a swipe played for a key, its press makes touch the last device.
void Input::QueueSwipe(SwipeDirection dir) {
    QueueGesture(SwipeGesture(dir), false);
}

void Input::QueueDoubleTap() {
    QueueGesture(DoubleTapGesture(), false);
}

void Input::BeginFrame() {
    InputState& s = S();
    // Cleared before any event is applied, so these flags describe this frame alone. Held keys,
    // held buttons and the pointer position carry over.
    s.pointerDown = s.pointerUp = false;
    s.keysDown.clear();
    s.keysUp.clear();
    s.typed.clear();
    s.text.clear();
    s.back = s.quit = false;
    s.padDown.fill(false);
    s.padUp.fill(false);
    s.pause = s.activate = false;
    s.nav = NavMove::None;

    std::deque<Event> batch;
    batch.swap(s.pending);
    if (!s.gestureFrames.empty()) {
        // The gesture's event joins behind the real events; if one of those has to wait, it waits
        // too.
        for (Event& e : s.gestureFrames.front()) batch.push_back(std::move(e));
        // Popped before Apply runs, so a gesture queued by a key in this batch starts on the next
        // frame.
        s.gestureFrames.pop_front();
    }
    // Events are applied in order; the first one that must wait keeps its place at
    // the head of the queue together with everything after it.
    while (!batch.empty()) {
        // With Down, Move and Up queued together, the first frame applies Down and stops at Move;
        // the second applies Move and Up. A tap shorter than a frame is therefore still seen as a
        // press and then a release.
        if (!Apply(batch.front())) break;
        batch.pop_front();
    }
    // Walking backwards with push_front restores the order: for leftovers c, d it pushes d, then
    // c. They stay ahead of events queued later.
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) s.pending.push_front(std::move(*it));
}

void Input::Reset() {
    // Also drops queued events and unfinished gestures, forgets what is held, and restores the
    // default bindings and modes.
    S() = InputState{};
}

}  // namespace vel
