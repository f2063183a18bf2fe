// Images: a sprite or plain colour, optionally filled horizontally, vertically or radially.
#pragma once

#include "platform/ui/Graphic.hpp"
#include "platform/ui/Sprite.hpp"

#include <functional>
#include <string>

namespace vel {

class Image : public Behaviour<Image, Graphic> {
  public:
    enum class Type { Simple, Filled, Sliced };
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
    // Sliced: canvas units per sprite pixel of the border (0.5 draws a 64 px corner 32
    // units wide).
    float sliceScale = 1.0f;
    // A look the skin rule knows ("panel", "button", "backdrop", "none"); empty lets the
    // rule choose from what the element is.
    std::string skin;

    // Called once for every Image before it is first drawn, with its size in canvas
    // units, to dress plain ones in the game's sprites. Not called for an Image whose
    // skin is "none".
    static std::function<void(Image&, glm::vec2 size)> skinRule;

    [[nodiscard]] float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

    void Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) override;

  private:
    void AddSliced(UiMesh& mesh, glm::vec2 a, glm::vec2 b, glm::u8vec4 c);
    float fillAmount_ = 1.0f;
    bool skinned_ = false;
};

}  // namespace vel
