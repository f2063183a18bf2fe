// A picture for Images: a texture, the rect of it to show, and a pivot.
#pragma once

#include "platform/render/Texture.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace vel {

struct Sprite {
    TexturePtr texture;
    glm::vec4 rect{0.0f};  // x, y, width, height in texture pixels (origin bottom left)
    glm::vec2 pivot{0.5f};
    // Nine-slice margins in texture pixels (left, bottom, right, top): the corners keep
    // their size and the edges and middle stretch when an Image draws the sprite sliced.
    glm::vec4 border{0.0f};
    // Sliced only: texture pixels of the picture that lie outside the element's rect
    // (left, bottom, right, top), such as a drop shadow, so the rect is the face itself.
    glm::vec4 padding{0.0f};
    std::string name;

    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});
    [[nodiscard]] glm::vec2 uvMin() const;
    [[nodiscard]] glm::vec2 uvMax() const;
    [[nodiscard]] glm::vec2 size() const { return {rect.z, rect.w}; }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace vel
