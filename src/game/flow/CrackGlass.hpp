// The cracked screen after a crash into a wall: lines splintering from a point of impact.
#pragma once

#include "platform/ui/Graphic.hpp"

#include <cstdint>

namespace vd {

class CrackGlass : public vel::Behaviour<CrackGlass, vel::Graphic> {
  public:
    glm::vec2 impact{0.58f, 0.62f};  // fraction of the rect where the glass was hit
    int rays = 11;                   // cracks running out from the impact
    int rings = 3;                   // broken rings of cracks between them
    float width = 3.0f;              // line width at the impact, canvas units
    uint32_t seed = 7;               // the same picture every time

    void Populate(vel::UiMesh& mesh, const vel::UiPlacement& rect, float pixelScale) override;
};

}  // namespace vd
