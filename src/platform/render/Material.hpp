// How a surface looks: colour, texture, emission, transparency.
#pragma once

#include "platform/render/Texture.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace vel {

struct Material {
    std::string name;
    glm::vec4 color{1.0f};     // multiplied with the texture; alpha used when transparent
    TexturePtr texture;        // optional
    glm::vec3 emission{0.0f};  // added after lighting (signs, lamps, glowing pickups)
    bool transparent = false;  // blended, drawn after opaque objects, back to front
    bool unlit = false;        // ignores the light (sky cards, effects)
    bool fog = true;           // takes part in distance fog
    bool doubleSided = false;
    // Alpha falls off from the centre of the texture square to its rim: the soft round
    // look of blob shadows and particles without any texture.
    bool softDisc = false;
};

using MaterialPtr = std::shared_ptr<Material>;

// A shared material of one colour (convenience for code-made art).
inline MaterialPtr MakeMaterial(const glm::vec4& color, std::string name = {}) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->name = std::move(name);
    return m;
}

}  // namespace vel
