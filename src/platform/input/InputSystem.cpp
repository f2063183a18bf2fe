// SDL events → Input: mouse and first touch as one pointer, keys, text, resize, quit.
#include "platform/input/InputSystem.hpp"

#include "platform/input/Input.hpp"
#include "platform/io/Device.hpp"

#include <SDL.h>

#include <cctype>

namespace vel {
namespace {

// Window coordinates (top left, points) → drawable pixels, origin bottom left.
glm::vec2 ToScreen(SDL_Window* window, float x, float y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    if (window) {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    }
    const float sx = ww > 0 && dw > 0 ? static_cast<float>(dw) / ww : 1.0f;
    const float sy = wh > 0 && dh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    return {x * sx, static_cast<float>(Device::ScreenHeight()) - y * sy};
}

}  // namespace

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
        default:
            break;
    }
    if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) {
        return std::string(1, static_cast<char>(code));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) return "f" + std::to_string(code - SDLK_F1 + 1);
    return {};
}

void InputSystem::BeginFrame() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) Poll();
    Input::BeginFrame();
}

void InputSystem::Poll() {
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
                if (ev.tfinger.fingerId != finger_) break;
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
            default:
                break;
        }
    }
}

}  // namespace vel
