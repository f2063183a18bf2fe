// An off-screen colour picture a camera can render into, with pixel read-back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class RenderTexture {
public:
    static std::shared_ptr<RenderTexture> Create(int width, int height);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    ~RenderTexture();

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // The last rendered picture as RGB bytes (width*height*3), rows top to bottom as
    // picture encoders expect (or bottom to top when `topRowFirst` is false). Without
    // a GL context (headless) nothing is ever rendered and the picture stays black.
    [[nodiscard]] std::vector<uint8_t> ReadPixelsRGB(bool topRowFirst = true) const;
    // True once a camera has rendered into it under the current GL context.
    [[nodiscard]] bool rendered() const;

    // Renderer side: binds the framebuffer (creating it on first use); false on failure.
    bool Bind();
    void MarkRendered();

private:
    RenderTexture() = default;
    int width_ = 0, height_ = 0;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    uint64_t generation_ = 0;
    uint64_t renderedGeneration_ = 0;
    bool failed_ = false;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace vel
