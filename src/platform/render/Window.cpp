// SDL window and GL context creation, with the offscreen driver when there is no display.
#include "platform/render/Window.hpp"

#include "platform/io/Log.hpp"
#include "platform/render/detail/GlContext.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vel {
namespace {

// Mesa's software renderer starts one raster thread per processor of the machine, even
// when the game may run on only some of them; more threads than cores only take turns.
// Sized to the cores this process may use, unless the user chose a number.
void FitSoftwareRasterThreads() {
#if defined(__linux__)
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    const int cores = CPU_COUNT(&set);
    if (cores > 0) setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
#endif
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

SDL_GLContext TryContext(SDL_Window* w, bool gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    return SDL_GL_CreateContext(w);
}

}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowDesc& desc) {
    if (isOpen()) return true;
    error_.clear();
    // Keep any driver the user chose; otherwise render without a display.
    if (!HaveDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    FitSoftwareRasterThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video init failed: ") + SDL_GetError();
        log::Warn("Render", "{}", error_);
        return false;
    }
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    videoDriver_ = driver ? driver : "";
    offscreen_ = videoDriver_ == "offscreen";

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* w = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
    if (!w) {
        error_ = std::string("cannot create the window: ") + SDL_GetError();
        log::Warn("Render", "{}", error_);
        Close();
        return false;
    }
    window_ = w;
    SDL_GLContext ctx = TryContext(w, false);
    gles_ = false;
    if (!ctx) {
        log::Info("Render", "no OpenGL 3.3 core context ({}); trying OpenGL ES 3.0",
                  SDL_GetError());
        ctx = TryContext(w, true);
        gles_ = true;
    }
    if (!ctx) {
        error_ = std::string("cannot create a GL context: ") + SDL_GetError();
        log::Warn("Render", "{}", error_);
        Close();
        return false;
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(w, ctx);
    SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
    auto& gl = detail::CurrentGl();
    gl.alive = true;
    gl.gles = gles_;
    ++gl.generation;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    rendererName_ = name ? name : "";
    RefreshSize();
    log::Info("Render", "window {}x{} on '{}', GL {} ({})", width_, height_, videoDriver_,
              version ? version : "?", rendererName_);
    return true;
}

void Window::RefreshSize() {
    if (!window_) return;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
}

void Window::Swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    // The offscreen driver's surface is a pbuffer, whose swap shows nothing and flushes
    // nothing: Mesa's software renderer would keep queueing frames (and every buffer they
    // hold) without end, then stall for seconds. A display's swap hands the frame over
    // and waits for it; finishing the frame here does the same.
    if (offscreen_) glFinish();
}

void Window::Close() {
    if (context_) {
        // Handles of meshes, textures and render textures die with the context.
        detail::CurrentGl().alive = false;
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
    width_ = height_ = 0;
}

bool Window::OpenUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace vel
