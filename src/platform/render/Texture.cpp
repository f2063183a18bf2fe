// Textures: CPU pixels always, a GL texture once drawn under a live context.
#include "platform/render/Texture.hpp"

#include "platform/io/Log.hpp"
#include "platform/render/detail/GlContext.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vel {
namespace detail {

// Keeps each texture's pixels in memory and ties its GL handle to the context generation it was
// made under. Changes touch only the CPU copy and set a dirty flag, so they need no context. The
// shared generation table lets the destructor tell a live handle from a stale one.
GlContext& CurrentGl() {
    static GlContext gl;
    return gl;
}

std::unordered_map<const Texture*, uint64_t>& TextureGenerations() {
    static auto* m = new std::unordered_map<const Texture*, uint64_t>;  // outlives textures
    return *m;
}

}  // namespace detail

std::shared_ptr<Texture> Texture::Create(int width, int height, const std::vector<uint8_t>& rgba,
                                         bool linearFilter) {
    assert(width > 0 && height > 0 && "Texture::Create needs a positive size");
    auto t = std::shared_ptr<Texture>(new Texture());
    // Where asserts are compiled out, a 0x5 request becomes 1x5, so the pixel array is never
    // empty.
    t->width_ = std::max(width, 1);
    t->height_ = std::max(height, 1);
    t->linear_ = linearFilter;
    size_t bytes = size_t(t->width_) * size_t(t->height_) * 4;
    if (rgba.empty()) {
        t->pixels_.assign(bytes, 0);
    } else if (rgba.size() != bytes) {
        log::Warn("Render", "Texture::Create: {} bytes given for {}x{} (want {}); left transparent",
                  rgba.size(), width, height, bytes);
        t->pixels_.assign(bytes, 0);
    } else {
        t->pixels_ = rgba;
    }
    return t;
}

Texture::~Texture() {
    auto& gens = detail::TextureGenerations();
    auto it = gens.find(this);
    if (it != gens.end()) {
        // After a context is replaced, the same number may name another texture, so a stale handle
        // is dropped without a GL call.
        if (handle_ != 0 && detail::HandleValid(it->second)) glDeleteTextures(1, &handle_);
        gens.erase(it);
    }
}

void Texture::Update(int x, int y, int width, int height, const uint8_t* rgba) {
    // Clip the region to the texture; a region fully outside changes nothing.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
    if (x1 <= x0 || y1 <= y0 || rgba == nullptr) return;
    for (int row = y0; row < y1; ++row) {
        // The source stride stays the unclipped width. For x = -2 and width 8, x0 is 0 and each
        // row skips 2 source pixels and copies 6.
        const uint8_t* src = rgba + (size_t(row - y) * size_t(width) + size_t(x0 - x)) * 4;
        std::memcpy(&pixels_[(size_t(row) * size_t(width_) + size_t(x0)) * 4], src,
                    size_t(x1 - x0) * 4);
    }
    dirty_ = true;
}

}  // namespace vel
