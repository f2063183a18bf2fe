// A 2-D RGBA8 texture on the GPU (or only in memory on the headless build).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class Texture {
public:
    // `rgba` holds width*height*4 bytes, rows bottom to top; empty means transparent.
    static std::shared_ptr<Texture> Create(int width, int height,
                                           const std::vector<uint8_t>& rgba = {},
                                           bool linearFilter = true);
    ~Texture();
    // Replaces a region (glyph atlas updates, live pictures).
    void Update(int x, int y, int width, int height, const uint8_t* rgba);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // CPU copy of the pixels (kept for read-back and for the headless build).
    [[nodiscard]] const std::vector<uint8_t>& pixels() const { return pixels_; }
    // GPU handle, 0 until uploaded or on the headless build.
    [[nodiscard]] unsigned handle() const { return handle_; }
    std::string name;

private:
    Texture() = default;
    friend class Renderer;
    int width_ = 0, height_ = 0;
    bool linear_ = true;
    bool dirty_ = true;
    std::vector<uint8_t> pixels_;
    unsigned handle_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace vel
