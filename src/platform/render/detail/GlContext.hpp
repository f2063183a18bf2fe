// Which GL context is current, so GPU objects know whether their handles are still valid.
#pragma once

#include <cstdint>

namespace vel::detail {

struct GlContext {
    bool alive = false;      // a context is current on this thread
    bool gles = false;       // OpenGL ES 3.0 rather than desktop 3.3 core
    uint64_t generation = 0; // bumped for every new context; stale handles are dropped
};

GlContext& CurrentGl();

// Handles made under an earlier (or no) context must not be touched.
[[nodiscard]] inline bool HandleValid(uint64_t generation) {
    const GlContext& gl = CurrentGl();
    return gl.alive && generation == gl.generation;
}

}  // namespace vel::detail

#include <unordered_map>

namespace vel {
class Texture;
}

namespace vel::detail {
// Under which context each uploaded texture's handle was made.
std::unordered_map<const Texture*, uint64_t>& TextureGenerations();
}  // namespace vel::detail
