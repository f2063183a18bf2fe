// IconPainter: a small vector painter that rasterises flat, outlined shapes into a sprite.
// Icons are drawn on a 100 x 100 design grid (origin top left, y down); every shape is a
// signed distance function, so edges are anti-aliased at any pixel size.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

// A colour from 0xRRGGBB (opaque) or with alpha.
[[nodiscard]] glm::vec4 IconRgb(uint32_t rgb, float alpha = 1.0f);

class IconPainter {
  public:
    // Negative inside the shape, positive outside, in design units.
    using Distance = std::function<float(glm::vec2)>;

    // A fill that runs from `top` at the top of the shape's box to `bottom` at its foot.
    struct Paint {
        glm::vec4 top{1.0f};
        glm::vec4 bottom{1.0f};
        Paint(glm::vec4 c) : top(c), bottom(c) {}  // NOLINT: a plain colour is a paint
        Paint(glm::vec4 t, glm::vec4 b) : top(t), bottom(b) {}
    };

    explicit IconPainter(int pixels);

    // Dark rim drawn around each following outlined shape, in design units (0 = none).
    void SetOutline(float width, glm::vec4 colour);
    // Rotates every following shape by `degrees` (clockwise on screen) about `centre`.
    void SetRotation(float degrees, glm::vec2 centre = {50.0f, 50.0f});

    // Paints the shape `d` whose extent lies inside [lo, hi]; `outlined` adds the rim first.
    void Fill(const Distance& d, glm::vec2 lo, glm::vec2 hi, const Paint& paint,
              bool outlined = true);

    void Circle(glm::vec2 c, float r, const Paint& p, bool outlined = true);
    void Ring(glm::vec2 c, float r, float width, const Paint& p, bool outlined = true);
    void Box(glm::vec2 lo, glm::vec2 hi, float radius, const Paint& p, bool outlined = true);
    void Line(glm::vec2 a, glm::vec2 b, float width, const Paint& p, bool outlined = true);
    // Joined round-capped strokes through `points`.
    void Stroke(const std::vector<glm::vec2>& points, float width, const Paint& p,
                bool outlined = true);
    void Polygon(const std::vector<glm::vec2>& points, const Paint& p, bool outlined = true);

    // Distance functions for composing shapes (union = min, cut = max(a, -b)).
    [[nodiscard]] static float CircleDistance(glm::vec2 p, glm::vec2 c, float r);
    [[nodiscard]] static float BoxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius);
    [[nodiscard]] static float LineDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width);
    [[nodiscard]] static float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& pts);

    // The picture so far as a sprite (rows bottom to top, straight alpha).
    [[nodiscard]] SpritePtr ToSprite(const std::string& name) const;
    // Straight-alpha RGBA at pixel (x, y), y counted from the top.
    [[nodiscard]] glm::vec4 PixelAt(int x, int y) const;
    [[nodiscard]] int pixels() const { return pixels_; }

  private:
    void Cover(const Distance& d, glm::vec2 lo, glm::vec2 hi, const Paint& paint, float grow);

    int pixels_;
    float outline_ = 0.0f;
    glm::vec4 outlineColour_{0.0f, 0.0f, 0.0f, 1.0f};
    float rotation_ = 0.0f;  // radians
    glm::vec2 centre_{50.0f};
    std::vector<glm::vec4> premultiplied_;  // rows top to bottom
};

}  // namespace vel
