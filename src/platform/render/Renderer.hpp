// The renderer: every camera's 3-D pass, then the 2-D (UI) pass, screenshots, swap.
//
// Sections of Renderer.cpp: shaders; GPU uploads; gathering and batching; the 3-D
// pass; the 2-D pass; screenshots.
#pragma once

#include "platform/core/Engine.hpp"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class Window;
class Texture;

class Renderer : public EngineSystem {
public:
    // With a null or closed window this is the headless renderer: it draws nothing,
    // drops the 2-D queue each frame and fails screenshot requests.
    explicit Renderer(Window* window = nullptr);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Engine hooks. Render draws every enabled camera in depth order (render-texture
    // cameras included). EndFrame draws the 2-D queue on top of the window, takes a
    // requested screenshot, swaps, and clears the queue, so UI may submit up to and
    // during the Render hooks of other systems.
    void Render() override;
    void EndFrame() override;
    // Render then EndFrame, for tools and tests that draw without the frame loop.
    void RenderFrame();

    // The input module calls this when the window was resized.
    void OnResize(int width, int height);
    [[nodiscard]] glm::ivec2 screenSize() const;
    [[nodiscard]] bool active() const;

    // After the next rendered frame, writes the window's picture (with UI) as a PNG.
    // `done` is called with whether the file was written.
    void RequestScreenshot(std::string path, std::function<void(bool ok)> done = {});
    [[nodiscard]] bool screenshotPending() const { return !shotPath_.empty(); }
    // The window's current picture, RGBA rows bottom to top (empty when headless).
    [[nodiscard]] std::vector<uint8_t> ReadScreenRGBA() const;

    struct FrameStats {
        int cameras = 0;
        int drawCalls = 0;   // every glDraw* call of the frame, 3-D and 2-D
        int uiDrawCalls = 0;
        int instances = 0;   // objects, shadows and particles drawn
        long triangles = 0;
    };
    // Figures of the last finished frame.
    [[nodiscard]] const FrameStats& stats() const { return last_; }

    // Waits for the GPU to finish each frame before the swap, so that timing a frame on
    // the CPU counts all of its rendering (frame-time figures).
    void setFinishFrames(bool on) { finishFrames_ = on; }

    // Uploads a texture when it is new or changed; its GL handle (0 when headless).
    static unsigned Upload(const Texture& texture);

    struct Impl;

private:
    Window* window_;
    std::unique_ptr<Impl> impl_;
    glm::ivec2 headlessSize_{480, 800};
    std::string shotPath_;
    std::function<void(bool)> shotDone_;
    FrameStats frame_, last_;
    bool finishFrames_ = false;
};

}  // namespace vel
