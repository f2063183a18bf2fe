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
    std::string name;

    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});
    [[nodiscard]] glm::vec2 uvMin() const;
    [[nodiscard]] glm::vec2 uvMax() const;
    [[nodiscard]] glm::vec2 size() const { return {rect.z, rect.w}; }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace vel
