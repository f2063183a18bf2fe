// Sprite texture coordinates.
#include "platform/ui/Sprite.hpp"

namespace vel {

// Describes a region of a texture in pixels and converts its corners to texture coordinates,
// falling back to the full 0 to 1 range when there is no usable texture.
std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        // Read before the move below empties the pointer.
        s->rect = {0, 0, static_cast<float>(texture->width()),
                   static_cast<float>(texture->height())};
    }
    s->texture = std::move(texture);
    s->name = std::move(name);
    return s;
}

glm::vec2 Sprite::uvMin() const {
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0};
    return {rect.x / static_cast<float>(texture->width()),
            rect.y / static_cast<float>(texture->height())};
}

glm::vec2 Sprite::uvMax() const {
    if (!texture || texture->width() == 0 || texture->height() == 0) return {1, 1};
    // For a width of 256, x 64 plus width 128 gives 0.75.
    return {(rect.x + rect.z) / static_cast<float>(texture->width()),
            (rect.y + rect.w) / static_cast<float>(texture->height())};
}

}  // namespace vel
