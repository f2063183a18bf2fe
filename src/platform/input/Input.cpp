// Pointer, keys and the back key: a queue of events applied once per frame.
#include "platform/input/Input.hpp"

#include "platform/io/Device.hpp"

#include <deque>
#include <unordered_set>

namespace vel {
namespace {

struct Event {
    enum class Kind { Down, Move, Up, Key, Text, Quit };
    Kind kind = Kind::Move;
    glm::vec2 pos{0.0f};
    std::string name;  // key name or typed text
    bool down = false;
    bool repeat = false;
};

struct InputState {
    // Real events wait here for the next BeginFrame.
    std::deque<Event> pending;
    // Synthetic gestures: one list of events per coming frame.
    std::deque<std::vector<Event>> gestureFrames;

    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    glm::vec2 pointer{0.0f};
    std::unordered_set<std::string> keysHeld, keysDown, keysUp;
    std::vector<std::string> typed;
    std::string text;
    bool back = false, quit = false;
    bool textInputActive = false;
    bool keySwipes = true;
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
void QueueGesture(const std::vector<Event>& frames) {
    for (const Event& e : frames) S().gestureFrames.push_back({e});
}

bool IsBackKey(const std::string& name) {
    if (name == "escape" || name == "back") return true;
    return name == "backspace" && !S().textInputActive;
}

void ApplyKeySteering(const std::string& name) {
    InputState& s = S();
    if (!s.keySwipes || s.textInputActive) return;
    if (name == "left" || name == "a")
        Input::QueueSwipe(SwipeDirection::Left);
    else if (name == "right" || name == "d")
        Input::QueueSwipe(SwipeDirection::Right);
    else if (name == "up" || name == "w")
        Input::QueueSwipe(SwipeDirection::Up);
    else if (name == "down" || name == "s")
        Input::QueueSwipe(SwipeDirection::Down);
    else if (name == "space")
        Input::QueueDoubleTap();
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
                s.typed.push_back(e.name);
                return true;
            }
            if (s.keysDown.count(e.name) || s.keysUp.count(e.name)) return false;
            if (e.down) {
                if (s.keysHeld.count(e.name)) return true;
                s.keysHeld.insert(e.name);
                s.keysDown.insert(e.name);
                s.typed.push_back(e.name);
                if (IsBackKey(e.name)) s.back = true;
                ApplyKeySteering(e.name);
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

void Input::QueueSwipe(SwipeDirection dir) {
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
    QueueGesture({PointerEvent(Event::Kind::Down, centre),
                  PointerEvent(Event::Kind::Move, centre + delta / 3.0f),
                  PointerEvent(Event::Kind::Move, centre + delta * (2.0f / 3.0f)),
                  PointerEvent(Event::Kind::Move, centre + delta),
                  PointerEvent(Event::Kind::Up, centre + delta)});
}

void Input::QueueDoubleTap() {
    const glm::vec2 centre{Device::ScreenWidth() * 0.5f, Device::ScreenHeight() * 0.5f};
    QueueGesture({PointerEvent(Event::Kind::Down, centre), PointerEvent(Event::Kind::Up, centre),
                  PointerEvent(Event::Kind::Down, centre), PointerEvent(Event::Kind::Up, centre)});
}

void Input::BeginFrame() {
    InputState& s = S();
    s.pointerDown = s.pointerUp = false;
    s.keysDown.clear();
    s.keysUp.clear();
    s.typed.clear();
    s.text.clear();
    s.back = s.quit = false;

    std::deque<Event> batch;
    batch.swap(s.pending);
    if (!s.gestureFrames.empty()) {
        for (Event& e : s.gestureFrames.front()) batch.push_back(std::move(e));
        s.gestureFrames.pop_front();
    }
    // Events are applied in order; the first one that must wait keeps its place at
    // the head of the queue together with everything after it.
    while (!batch.empty()) {
        if (!Apply(batch.front())) break;
        batch.pop_front();
    }
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) s.pending.push_front(std::move(*it));
}

void Input::Reset() {
    S() = InputState{};
}

}  // namespace vel
