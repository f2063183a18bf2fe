// SkinSprites: signed-distance painting of the skin's pieces into one 512 x 128 texture.
#include "game/state/SkinSprites.hpp"

#include "platform/render/Texture.hpp"
#include "platform/ui/Sprite.hpp"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace vel::SkinSprites {

namespace {

constexpr int kWidth = 512, kHeight = 128;

// Where each piece sits in the texture (x, y, width, height; origin bottom left).
constexpr glm::ivec4 kPanel{0, 0, 96, 96};
constexpr glm::ivec4 kButton{96, 0, 96, 96};
constexpr glm::ivec4 kWhite{192, 0, 16, 16};
constexpr glm::ivec4 kDisc{208, 0, 48, 48};
constexpr glm::ivec4 kRing{256, 0, 128, 128};
constexpr glm::ivec4 kBurst{384, 0, 128, 128};
constexpr float kSliceMargin = 36.0f;

float RoundBox(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float r) {
    const glm::vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f - glm::vec2(r);
    const glm::vec2 q = glm::abs(p - c) - half;
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Coverage of a shape edge at distance d (one pixel of anti-aliasing).
float Inside(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Premultiplied "over".
glm::vec4 Over(glm::vec4 dst, glm::vec3 rgb, float a) {
    return glm::vec4(rgb * a, a) + dst * (1.0f - a);
}

class Canvas {
  public:
    Canvas() : pixels_(static_cast<size_t>(kWidth * kHeight), glm::vec4(0.0f)) {}

    // Paints a piece: `shade` gives the premultiplied colour at a point of the piece
    // (local pixel centres, origin bottom left).
    void Paint(glm::ivec4 at, const std::function<glm::vec4(glm::vec2)>& shade) {
        for (int y = 0; y < at.w; ++y)
            for (int x = 0; x < at.z; ++x)
                pixels_[static_cast<size_t>((at.y + y) * kWidth + at.x + x)] =
                    shade({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    }

    [[nodiscard]] TexturePtr ToTexture(glm::vec3 clearRgb) const {
        std::vector<uint8_t> rgba(pixels_.size() * 4);
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const glm::vec4 c = pixels_[i];
            const glm::vec3 rgb = c.a > 1e-4f ? glm::vec3(c) / c.a : clearRgb;
            rgba[i * 4 + 0] = byte(rgb.r);
            rgba[i * 4 + 1] = byte(rgb.g);
            rgba[i * 4 + 2] = byte(rgb.b);
            rgba[i * 4 + 3] = byte(c.a);
        }
        auto texture = vel::Texture::Create(kWidth, kHeight, rgba, true);
        texture->name = "ui-skin";
        return texture;
    }

  private:
    std::vector<glm::vec4> pixels_;
};

glm::vec4 PanelPixel(glm::vec2 p) {
    const glm::vec2 lo{12, 14}, hi{84, 84};
    const float r = 22.0f;
    glm::vec4 c(0.0f);
    // Soft shadow, a little below the panel.
    const float ds = RoundBox(p + glm::vec2(0, 4), lo, hi, r);
    c = Over(c, glm::vec3(0.02f, 0.03f, 0.10f), 0.38f * (1.0f - Smooth(-6.0f, 9.0f, ds)));
    const float d = RoundBox(p, lo, hi, r);
    const float cover = Inside(d);
    if (cover <= 0.0f) return c;
    // Rim, then the face: flat in the middle (the part that stretches), a light line
    // inside the top edge and a little shade inside the bottom one, so it reads as lit
    // from above at any size.
    const float t = std::clamp((p.y - lo.y) / (hi.y - lo.y), 0.0f, 1.0f);
    glm::vec3 face = glm::vec3(0.94f);
    const float rim = Inside(d + 3.0f);  // 1 inside the rim's inner edge
    const float edge = 1.0f - Smooth(3.0f, 7.0f, -d);
    face = glm::mix(face, glm::vec3(1.0f), 0.7f * edge * Smooth(0.55f, 0.9f, t) * rim);
    face = glm::mix(face, glm::vec3(0.80f), 0.6f * edge * (1.0f - Smooth(0.1f, 0.45f, t)) * rim);
    const glm::vec3 colour = glm::mix(glm::vec3(0.55f, 0.57f, 0.66f), face, rim);
    return Over(c, colour, cover);
}

glm::vec4 ButtonPixel(glm::vec2 p) {
    const glm::vec2 lo{10, 16}, hi{86, 86};
    const float r = 24.0f;
    glm::vec4 c(0.0f);
    const float ds = RoundBox(p + glm::vec2(0, 9), lo, hi, r);
    c = Over(c, glm::vec3(0.02f, 0.03f, 0.10f), 0.32f * (1.0f - Smooth(-5.0f, 7.0f, ds)));
    // The lip: the same shape pushed down, darker, so the face stands on it.
    const float dl = RoundBox(p + glm::vec2(0, 6), lo, hi, r);
    const float df = RoundBox(p, lo, hi, r);
    const float d = std::min(dl, df);
    const float cover = Inside(d);
    if (cover <= 0.0f) return c;
    const float t = std::clamp((p.y - lo.y) / (hi.y - lo.y), 0.0f, 1.0f);
    glm::vec3 face = glm::vec3(0.80f + 0.20f * t);
    const float onFace = Inside(df);
    const float gloss = (1.0f - Smooth(3.0f, 6.0f, -df)) * Smooth(0.5f, 0.9f, t);
    face = glm::mix(face, glm::vec3(1.0f), 0.55f * gloss);
    glm::vec3 body = glm::mix(glm::vec3(0.56f), face, onFace);
    const float rim = Inside(d + 2.5f);
    body = glm::mix(glm::vec3(0.30f, 0.32f, 0.42f), body, rim);
    return Over(c, body, cover);
}

glm::vec4 WhitePixel(glm::vec2) {
    return glm::vec4(1.0f);
}

glm::vec4 DiscPixel(glm::vec2 p) {
    const float d = glm::length(p - glm::vec2(24.0f)) - 22.0f;
    return glm::vec4(Inside(d));
}

glm::vec4 RingPixel(glm::vec2 p) {
    const float len = glm::length(p - glm::vec2(64.0f));
    const float d = std::abs(len - 52.0f) - 10.0f;
    return glm::vec4(Inside(d));
}

glm::vec4 BurstPixel(glm::vec2 p) {
    const glm::vec2 q = p - glm::vec2(64.0f);
    const float len = glm::length(q) / 64.0f;
    if (len >= 1.0f) return glm::vec4(0.0f);
    const float angle = std::atan2(q.y, q.x);
    const float ray = Smooth(0.35f, 0.75f, 0.5f + 0.5f * std::cos(12.0f * angle));
    const float fade = std::pow(1.0f - len, 1.3f);
    const float glow = std::exp(-len * len * 18.0f);
    return glm::vec4(std::clamp(ray * fade * 0.85f + glow, 0.0f, 1.0f));
}

struct Sheet {
    SpritePtr panel, button, white, disc, ring, burst;
};

SpritePtr Piece(const TexturePtr& texture, glm::ivec4 at, const char* name, float margin,
                float inset = 0.0f, glm::vec4 padding = glm::vec4(0.0f)) {
    auto s = std::make_shared<vel::Sprite>();
    s->texture = texture;
    s->rect = glm::vec4(at) + glm::vec4(inset, inset, -2.0f * inset, -2.0f * inset);
    s->border = glm::vec4(margin);
    s->padding = padding;
    s->name = name;
    return s;
}

const Sheet& Painted() {
    static const Sheet sheet = [] {
        Canvas canvas;
        canvas.Paint(kPanel, PanelPixel);
        canvas.Paint(kButton, ButtonPixel);
        canvas.Paint(kWhite, WhitePixel);
        canvas.Paint(kDisc, DiscPixel);
        canvas.Paint(kRing, RingPixel);
        canvas.Paint(kBurst, BurstPixel);
        const TexturePtr texture = canvas.ToTexture(glm::vec3(1.0f));
        Sheet s;
        // The shadow (and the button's lip) falls outside the element's rect.
        s.panel = Piece(texture, kPanel, "skin:panel", kSliceMargin, 0.0f, {12, 14, 12, 12});
        s.button = Piece(texture, kButton, "skin:button", kSliceMargin, 0.0f, {10, 16, 10, 10});
        s.white = Piece(texture, kWhite, "skin:white", 0.0f, 4.0f);
        s.disc = Piece(texture, kDisc, "skin:disc", 0.0f);
        s.ring = Piece(texture, kRing, "skin:ring", 0.0f);
        s.burst = Piece(texture, kBurst, "skin:burst", 0.0f);
        return s;
    }();
    return sheet;
}

}  // namespace

SpritePtr Panel() {
    return Painted().panel;
}
SpritePtr Button() {
    return Painted().button;
}
SpritePtr Ring() {
    return Painted().ring;
}
SpritePtr Disc() {
    return Painted().disc;
}
SpritePtr Burst() {
    return Painted().burst;
}
SpritePtr White() {
    return Painted().white;
}

SpritePtr Named(std::string_view name) {
    if (name == "panel") return Panel();
    if (name == "button") return Button();
    if (name == "ring") return Ring();
    if (name == "disc") return Disc();
    if (name == "burst") return Burst();
    if (name == "white") return White();
    return nullptr;
}

}  // namespace vel::SkinSprites
