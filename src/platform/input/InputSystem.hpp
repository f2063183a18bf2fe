// The window build's event pump: SDL events into Input, once per frame.
#pragma once

#include "platform/core/Engine.hpp"

#include <functional>

namespace vel {

// Polls SDL only when SDL video is initialised (the window owns that); the headless
// build adds the same system and it simply applies the queued script events.
class InputSystem : public EngineSystem {
  public:
    using ResizeHandler = std::function<void(int width, int height)>;

    // Called with the new drawable size in pixels after Device::SetScreenSize.
    void setResizeHandler(ResizeHandler handler) { onResize_ = std::move(handler); }
    void BeginFrame() override;

    // Maps an SDL key code to the names Input uses ("left", "a", "escape", "back", ...);
    // empty for keys the game has no name for.
    [[nodiscard]] static std::string KeyName(int sdlKeycode);

  private:
    void Poll();
    ResizeHandler onResize_;
    long long finger_ = -1;  // the touch that drives the pointer; -1 when none
    bool textInput_ = false;
};

}  // namespace vel
