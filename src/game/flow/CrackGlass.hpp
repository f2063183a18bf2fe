// The cracked screen after a crash into a wall: lines splintering from a point of impact.
// At a reduced level of effects it is a short pulse of the screen's border instead.
#pragma once

#include "platform/io/JsonFwd.hpp"
#include "platform/ui/Graphic.hpp"

#include <cstdint>

namespace vel {

class CrackGlass : public vel::Behaviour<CrackGlass, vel::Graphic> {
  public:
    glm::vec2 impact{0.58f, 0.62f};  // fraction of the rect where the glass was hit
    int rays = 11;                   // cracks running out from the impact
    int rings = 3;                   // broken rings of cracks between them
    float width = 3.0f;              // line width at the impact, canvas units
    uint32_t seed = 7;               // the same picture every time
    float borderWidth = 26.0f;       // the reduced form: border thickness, canvas units
    float pulseTime = 0.6f;          // and how long its one pulse lasts, seconds

    // Chooses the form from the level of effects each time the panel shows.
    void OnEnable() override;
    void Update() override;
    void Populate(vel::UiMesh& mesh, const vel::UiPlacement& rect, float pixelScale) override;

    [[nodiscard]] bool borderOnly() const { return borderOnly_; }
    // How strongly the border shows now (0..1); always 1 for the cracks.
    [[nodiscard]] float strength() const;
    // The crack panel on screen, if any: {"form": "cracks" | "border", "strength": s}.
    [[nodiscard]] static vel::Json DumpShown();

  private:
    void PopulateBorder(vel::UiMesh& mesh, const vel::UiPlacement& rect);
    bool borderOnly_ = false;
    bool pulseAllowed_ = true;
    float shownFor_ = 0.0f;
};

}  // namespace vel
