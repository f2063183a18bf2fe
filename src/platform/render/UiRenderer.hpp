// The 2-D pass: the UI toolkit submits textured triangles, drawn after the 3-D scene.
#pragma once

#include "platform/render/Texture.hpp"

#include <glm/glm.hpp>

#include <cstddef>

namespace vel {

struct UiVertex {
    glm::vec2 position;  // screen pixels, origin bottom left
    glm::vec2 uv;        // texture coordinates, origin bottom left
    glm::u8vec4 color;   // multiplied with the texture (straight alpha)
};

class UiRenderer {
public:
    // Queues triangles (3 vertices each) for this frame, in submission order. A null
    // texture draws plain colour. `alphaTexture` reads the texture's red channel as
    // coverage (glyph atlases). Consecutive submissions with the same texture are
    // merged into one draw call.
    static void Submit(const UiVertex* vertices, size_t count, const Texture* texture,
                       bool alphaTexture = false);
    // The window build's renderer drains the queue each frame; the headless build
    // drops it. Both reset it at the end of the frame.
    static size_t queuedVertexCount();
    static void Clear();
};

}  // namespace vel
