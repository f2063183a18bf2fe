// The game window and its GL context (SDL2; OpenGL 3.3 core, or OpenGL ES 3.0).
#pragma once

#include <string>

namespace vel {

struct WindowDesc {
    std::string title = "Velmora Dash";
    int width = 540;  // portrait by default
    int height = 960;
    bool resizable = true;
    bool vsync = true;  // benchmarks turn it off to measure the frame cost
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Starts SDL video and creates the window and context. With neither DISPLAY nor
    // WAYLAND_DISPLAY set, SDL's offscreen driver is used (EGL, Mesa llvmpipe). Returns
    // false, with a log line saying why, when no window or context can be made.
    bool Open(const WindowDesc& desc = {});
    void Close();
    // Opens a web address in the desktop's browser (SDL_OpenURL).
    static bool OpenUrl(const std::string& url);
    // Shows the frame just drawn (offscreen: finishes it, as there is no display swap).
    void Swap();
    [[nodiscard]] bool isOpen() const { return window_ != nullptr; }
    // Drawable size in pixels (re-read from SDL by RefreshSize).
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    void RefreshSize();
    [[nodiscard]] bool gles() const { return gles_; }
    [[nodiscard]] const std::string& rendererName() const { return rendererName_; }
    [[nodiscard]] const std::string& videoDriver() const { return videoDriver_; }
    // The SDL_Window*, for the input module's event handling.
    [[nodiscard]] void* nativeHandle() const { return window_; }
    // Why the last Open failed.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    int width_ = 0, height_ = 0;
    bool gles_ = false;
    bool videoStarted_ = false;
    bool offscreen_ = false;  // SDL's offscreen driver: no display swap flushes the frame
    std::string rendererName_, videoDriver_, error_;
};

}  // namespace vel
