// Images: a sprite or plain colour, optionally filled horizontally, vertically or radially.
#pragma once

#include "platform/ui/Graphic.hpp"
#include "platform/ui/Sprite.hpp"

namespace vel {

class Image : public Behaviour<Image, Graphic> {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom,
    // 1 right, 2 top, 3 left (where the filled wedge starts).
    enum FillOrigin { kLeft = 0, kRight = 1, kBottom = 0, kTop = 1 };

    SpritePtr sprite;  // null draws plain colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

    void Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) override;

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace vel
