// The queued 2-D triangles of this frame, grouped into runs that share a texture.
#pragma once

#include "platform/render/UiRenderer.hpp"

#include <vector>

namespace vel::detail {

struct UiBatch {
    const Texture* texture;
    bool alphaTexture;
    size_t first, count;  // vertices
};

struct UiQueue {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
};

UiQueue& UiQueued();

}  // namespace vel::detail
