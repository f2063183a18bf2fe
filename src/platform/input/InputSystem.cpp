// SDL events → Input: mouse and first touch as one pointer, keys, text, resize, quit.
#include "platform/input/InputSystem.hpp"

#include "platform/input/Input.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"

#include <SDL.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace vel {
namespace {

// Stick travel as a fraction of full scale: press past the first, release inside the
// second, so a stick resting near the edge of the dead zone does not chatter.
constexpr float kStickPress = 0.5f;
constexpr float kStickRelease = 0.3f;

// Returns false and leaves `out` untouched for buttons the game does not read, so callers may use
// `out` only on true.
bool PadButtonOf(int sdlButton, PadButton& out) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::Up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::Down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::Left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::Right; return true;
        default: return false;
    }
}

// Window coordinates (top left, points) → drawable pixels, origin bottom left.
glm::vec2 ToScreen(SDL_Window* window, float x, float y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    }
    // On a high-density display the drawable has more pixels than the window has points: 400
    // points across 800 pixels give a scale of 2. Without a window the sizes stay 0 and the scale
    // is 1.
    const float sx = ww > 0 && dw > 0 ? static_cast<float>(dw) / ww : 1.0f;
    const float sy = wh > 0 && dh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    // The flip relies on Device::ScreenHeight() being the drawable height, which Poll updates on a
    // resize. With a scale of 2 and a height of 800, a click at y = 100 becomes 800 - 200 = 600.
    return {x * sx, static_cast<float>(Device::ScreenHeight()) - y * sy};
}

}  // namespace

// Works on key codes, not scan codes, so a letter follows the active keyboard layout. Keys that
// return the same name, such as both Shifts, are one key to Input.
std::string InputSystem::KeyName(int code) {
    switch (code) {
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_AC_BACK:
            return "back";
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_DELETE:
            return "delete";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_TAB:
            return "tab";
        case SDLK_SPACE:
            return "space";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_HOME:
            return "home";
        case SDLK_END:
            return "end";
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return "shift";
        default:
            break;
    }
    // SDL gives these keys their ASCII code, so the code is the character itself; letters come out
    // in lower case.
    if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) {
        return std::string(1, static_cast<char>(code));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) return "f" + std::to_string(code - SDLK_F1 + 1);
    return {};
}

void InputSystem::BeginFrame() {
    // Polling goes first so that events waiting in SDL reach the queue before Input applies it; in
    // the other order they would take effect a frame late.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) Poll();
    Input::BeginFrame();
}

InputSystem::~InputSystem() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
}

void InputSystem::OpenPads() {
    // Set before anything can fail, so a failed start is not retried and logged on every frame.
    padsOpen_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warn("Input", "no game controllers: {}", SDL_GetError());
        return;
    }
    // SDL knows most controllers by itself; a file adds or corrects mappings.
    const char* configured = std::getenv("VELMORA_PAD_MAPPINGS");
    const std::string file = configured && *configured
                                 ? std::string(configured)
                                 : (DataDir() / "input" / "gamecontrollerdb.txt").string();
    std::error_code ec;
    // The error_code overload does not throw on a path that cannot be checked; the file is
    // optional, so its absence is not logged.
    if (std::filesystem::exists(file, ec)) {
        const int n = SDL_GameControllerAddMappingsFromFile(file.c_str());
        if (n < 0)
            log::Warn("Input", "controller mappings {}: {}", file, SDL_GetError());
        else
            log::Info("Input", "{} controller mappings from {}", n, file);
    }
    // Controllers already plugged in arrive as "added" events as well.
}

// `deviceIndex` is a position in SDL's current device list and can change as pads come and go, so
// the pad is stored under its instance id, which PadRemoved looks up.
void InputSystem::PadAdded(int deviceIndex) {
    // Joysticks without a controller mapping are skipped, which is why OpenPads loads the mappings
    // before Poll reads the events.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        log::Warn("Input", "cannot open controller {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL counts the opens of one device, so the extra one must be closed to keep a single open
    // per map entry.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // the same pad reported twice
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    log::Info("Input", "controller connected: {}", name ? name : "unknown");
}

void InputSystem::PadRemoved(int instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // A stick held when the pad went away lets go.
    if (stickDir_ >= 0) Input::QueuePadButton(static_cast<PadButton>(stickDir_), false);
    // Clearing the axes as well keeps an old deflection from counting when the next axis event
    // arrives.
    stickDir_ = -1;
    stickX_ = stickY_ = 0.0f;
    log::Info("Input", "controller disconnected");
}

// A small state machine: with no direction held it waits for the press threshold, with one held
// for the release threshold. Each event carries a single axis, so the other is remembered from its
// last event.
void InputSystem::OnPadAxis(int axis, int value) {
    const float v = static_cast<float>(value) / 32767.0f;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        stickX_ = v;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        stickY_ = v;
    else
        return;
    const float ax = std::fabs(stickX_), ay = std::fabs(stickY_);
    if (stickDir_ >= 0) {
        // In raw values, a push of 16384 presses, 9831 still holds and 9830 lets go. Rolling from
        // right to up without passing near the centre keeps Right held.
        if (std::max(ax, ay) >= kStickRelease) return;  // still held: one press per push
        Input::QueuePadButton(static_cast<PadButton>(stickDir_), false);
        stickDir_ = -1;
        return;
    }
    // Past the threshold the larger axis picks the direction, and a tie goes to the vertical one:
    // x = 0.6, y = -0.7 gives Up.
    if (std::max(ax, ay) < kStickPress) return;
    // SDL's y axis points down.
    const PadButton dir = ax > ay ? (stickX_ > 0 ? PadButton::Right : PadButton::Left)
                                  : (stickY_ > 0 ? PadButton::Down : PadButton::Up);
    stickDir_ = static_cast<int>(dir);
    Input::QueuePadButton(dir, true);
}

// Pads are opened on the first call; then the text-input state is matched and the whole SDL queue
// is drained into Input, which spreads the events over frames itself.
void InputSystem::Poll() {
    if (!padsOpen_) OpenPads();
    // Keep the platform's text entry (IME, on-screen keyboard) in step with focus.
    if (Input::textInputActive() != textInput_) {
        textInput_ = Input::textInputActive();
        if (textInput_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                Input::QueueQuit();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
                    // The event carries window units; the drawable size replaces them when the
                    // window is found, since the game works in pixels.
                    int dw = ev.window.data1, dh = ev.window.data2;
                    if (w) SDL_GL_GetDrawableSize(w, &dw, &dh);
                    if (dw > 0 && dh > 0) {
                        Device::SetScreenSize(dw, dh);
                        if (onResize_) onResize_(dw, dh);
                    }
                } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    Input::QueueQuit();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches arrive as finger events; SDL's mouse copies of them are dropped.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                const glm::vec2 p =
                    ToScreen(SDL_GetWindowFromID(ev.button.windowID),
                             static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    Input::QueuePointerDown(p.x, p.y);
                else
                    Input::QueuePointerUp(p.x, p.y);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                const glm::vec2 p =
                    ToScreen(SDL_GetWindowFromID(ev.motion.windowID),
                             static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
                Input::QueuePointerMove(p.x, p.y);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only the first finger steers; others are ignored until it lifts.
                if (ev.type == SDL_FINGERDOWN && finger_ < 0) finger_ = ev.tfinger.fingerId;
                // A second finger fails this test while the first is down. If it is still resting
                // when the first lifts, it does not take over: only a new SDL_FINGERDOWN claims
                // finger_.
                if (ev.tfinger.fingerId != finger_) break;
                // SDL reports touches as fractions of the window with y downwards. On a 480 by 800
                // screen, (0.25, 0.25) becomes x = 120, y = 600.
                const float x = ev.tfinger.x * static_cast<float>(Device::ScreenWidth());
                const float y = (1.0f - ev.tfinger.y) * static_cast<float>(Device::ScreenHeight());
                if (ev.type == SDL_FINGERDOWN) {
                    Input::QueuePointerDown(x, y);
                } else if (ev.type == SDL_FINGERMOTION) {
                    Input::QueuePointerMove(x, y);
                } else {
                    Input::QueuePointerUp(x, y);
                    finger_ = -1;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const std::string name = KeyName(ev.key.keysym.sym);
                if (name.empty()) break;
                Input::QueueKey(name, ev.type == SDL_KEYDOWN, ev.key.repeat != 0);
                break;
            }
            case SDL_TEXTINPUT:
                Input::QueueText(ev.text.text);
                break;
            // For an added pad `which` is a device index; for a removed one it is an instance id.
            case SDL_CONTROLLERDEVICEADDED:
                PadAdded(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(ev.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                PadButton b;
                if (PadButtonOf(ev.cbutton.button, b))
                    Input::QueuePadButton(b, ev.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                OnPadAxis(ev.caxis.axis, ev.caxis.value);
                break;
            default:
                break;
        }
    }
}

}  // namespace vel
