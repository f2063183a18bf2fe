// The window build's event pump: SDL events into Input, once per frame.
#pragma once

#include "platform/core/Engine.hpp"

#include <functional>
#include <map>

struct _SDL_GameController;

namespace vel {

// Polls SDL only when SDL video is initialised (the window owns that); the headless
// build adds the same system and it simply applies the queued script events.
class InputSystem : public EngineSystem {
  public:
    using ResizeHandler = std::function<void(int width, int height)>;

    // Called with the new drawable size in pixels after Device::SetScreenSize.
    void setResizeHandler(ResizeHandler handler) { onResize_ = std::move(handler); }
    InputSystem() = default;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem() override;
    void BeginFrame() override;

    // Maps an SDL key code to the names Input uses ("left", "a", "escape", "back", ...);
    // empty for keys the game has no name for.
    [[nodiscard]] static std::string KeyName(int sdlKeycode);

    // A controller's axis moved (SDL's axis number and value, -32768..32767): the left
    // stick presses the d-pad once when it leaves the dead zone and lets go when it
    // comes back, so holding it over is one move, not a stream of them.
    void OnPadAxis(int axis, int value);

  private:
    void Poll();
    // Game controllers: SDL's own mapping database, plus the mappings of the file named
    // by VELMORA_PAD_MAPPINGS, or else data/input/gamecontrollerdb.txt when there is one
    // (SDL's text format, one controller a line).
    void OpenPads();
    void PadAdded(int deviceIndex);
    void PadRemoved(int instanceId);
    ResizeHandler onResize_;
    long long finger_ = -1;  // the touch that drives the pointer; -1 when none
    bool textInput_ = false;
    bool padsOpen_ = false;
    std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
    // The left stick as a d-pad: a direction is pressed once the stick leaves the dead
    // zone past kStickPress, released when it comes back inside kStickRelease.
    float stickX_ = 0.0f, stickY_ = 0.0f;
    int stickDir_ = -1;  // the d-pad button the stick holds, -1 for none
};

}  // namespace vel
