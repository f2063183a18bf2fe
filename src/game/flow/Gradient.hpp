// Gradient: a colour blend over a banner text, from EndColor at the bottom (or left)
// edge to StartColor at the top (or right).
#pragma once

#include "platform/ui/Graphic.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class Gradient : public vel::Behaviour<Gradient, vel::MeshEffect> {
  public:
    enum class Type : int { Vertical = 0, Horizontal = 1 };
    Type GradientType = Type::Vertical;
    float Offset = 0.0f;
    glm::u8vec4 StartColor{255, 255, 255, 255};
    glm::u8vec4 EndColor{0, 0, 0, 255};

    void ModifyMesh(std::vector<vel::UiVertex>& vertices, const vel::UiPlacement& rect) override;
};

}  // namespace vel
