// The 2-D triangle queue: submissions merge while they keep the same texture.
#include "platform/render/UiRenderer.hpp"

#include "platform/render/detail/UiQueue.hpp"

#include <cassert>

namespace vel {

namespace detail {
// Collects triangles in one static queue: a shared vertex array plus batches that each cover a
// contiguous range of it.
UiQueue& UiQueued() {
    static UiQueue q;
    return q;
}
}  // namespace detail

void UiRenderer::Submit(const UiVertex* vertices, size_t count, const Texture* texture,
                        bool alphaTexture) {
    assert(count % 3 == 0 && "UiRenderer::Submit takes whole triangles (3 vertices each)");
    if (vertices == nullptr || count < 3) return;
    count -= count % 3;
    // Clearing the flag lets untextured submissions merge whatever the caller passed.
    if (texture == nullptr) alphaTexture = false;
    auto& q = detail::UiQueued();
    if (!q.batches.empty() && q.batches.back().texture == texture &&
        q.batches.back().alphaTexture == alphaTexture) {
        q.batches.back().count += count;
    } else {
        // Pushed before the insert below, so the old size is the batch's start. Submitting 6
        // vertices with A, then 3 with B, gives starts 0 and 6.
        q.batches.push_back({texture, alphaTexture, q.vertices.size(), count});
    }
    q.vertices.insert(q.vertices.end(), vertices, vertices + count);
}

size_t UiRenderer::queuedVertexCount() { return detail::UiQueued().vertices.size(); }

void UiRenderer::Clear() {
    auto& q = detail::UiQueued();
    q.vertices.clear();
    q.batches.clear();
}

}  // namespace vel
