// IconPainter: distance-field shapes composited front over back into an RGBA sprite.
#include "game/state/IconPainter.hpp"

#include "platform/render/Texture.hpp"
#include "platform/ui/Sprite.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr float kGrid = 100.0f;  // design units across the icon

// Positive angles turn clockwise on screen because y points down: (1, 0) turned by 90 degrees
// becomes (0, 1), so right becomes down.
glm::vec2 Rotate(glm::vec2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

}  // namespace

// Each byte is divided by 255 without any gamma step: 0xffb24d gives about (1.0, 0.70, 0.30).
glm::vec4 IconRgb(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

// At least one pixel, so the units-per-pixel division holds. The buffer's size reads pixels_,
// which must therefore stay declared before premultiplied_. The canvas starts fully transparent.
IconPainter::IconPainter(int pixels)
    : pixels_(std::max(pixels, 1)),
      premultiplied_(static_cast<size_t>(pixels_) * static_cast<size_t>(pixels_), glm::vec4(0.0f)) {
}

void IconPainter::SetOutline(float width, glm::vec4 colour) {
    outline_ = std::max(width, 0.0f);
    outlineColour_ = colour;
}

void IconPainter::SetRotation(float degrees, glm::vec2 centre) {
    rotation_ = glm::radians(degrees);
    centre_ = centre;
}

void IconPainter::Fill(const Distance& d, glm::vec2 lo, glm::vec2 hi, const Paint& paint,
                       bool outlined) {
    // The rim is the same shape grown by outline_ and painted underneath, so only its outer edge
    // stays visible around an opaque paint. It also covers whatever earlier shapes left there.
    if (outlined && outline_ > 0.0f) Cover(d, lo, hi, Paint(outlineColour_), outline_);
    Cover(d, lo, hi, paint, 0.0f);
}

void IconPainter::Cover(const Distance& d, glm::vec2 lo, glm::vec2 hi, const Paint& paint,
                        float grow) {
    const float unitsPerPixel = kGrid / static_cast<float>(pixels_);
    // The pixels the (possibly rotated) box can reach: its circumscribed square.
    const glm::vec2 mid = (lo + hi) * 0.5f;
    // Half the box's diagonal reaches its corners at any angle; the rim's growth and two pixels
    // for the soft edge are added. For a box of 84 x 20 with a 3.5 rim at 96 pixels that is 43.2 +
    // 3.5 + 2.1 = 48.8 units.
    const float reach = glm::length(hi - lo) * 0.5f + grow + unitsPerPixel * 2.0f;
    const glm::vec2 c = centre_ + Rotate(mid - centre_, rotation_);
    const int x0 = std::max(0, static_cast<int>((c.x - reach) / unitsPerPixel));
    const int x1 = std::min(pixels_ - 1, static_cast<int>((c.x + reach) / unitsPerPixel) + 1);
    const int y0 = std::max(0, static_cast<int>((c.y - reach) / unitsPerPixel));
    const int y1 = std::min(pixels_ - 1, static_cast<int>((c.y + reach) / unitsPerPixel) + 1);
    // A box without height would divide by zero in the gradient below.
    const float span = std::max(hi.y - lo.y, 1e-3f);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 screen{(static_cast<float>(x) + 0.5f) * unitsPerPixel,
                                   (static_cast<float>(y) + 0.5f) * unitsPerPixel};
            // Back into the shape's own frame: distances survive a rotation unchanged.
            const glm::vec2 p = centre_ + Rotate(screen - centre_, -rotation_);
            const float dist = d(p) - grow;
            // An edge through the pixel's centre gives one half; half a pixel further in gives 1,
            // half a pixel out gives 0. This relies on `d` being close to a true distance in
            // design units.
            const float coverage = std::clamp(0.5f - dist / unitsPerPixel, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            // Measured in the unrotated frame, so the gradient turns with the shape. Pixels
            // outside the box take the nearest end colour.
            const float t = std::clamp((p.y - lo.y) / span, 0.0f, 1.0f);
            const glm::vec4 colour = glm::mix(paint.top, paint.bottom, t);
            const float a = colour.a * coverage;
            glm::vec4& dst = premultiplied_[static_cast<size_t>(y * pixels_ + x)];
            // Source-over with premultiplied colour. Half-transparent white over opaque black
            // gives 0.5 in each channel, and alpha 0.5 + 1 * 0.5 = 1.
            dst = glm::vec4(glm::vec3(colour) * a, a) + dst * (1.0f - a);
        }
    }
}

float IconPainter::CircleDistance(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

// Symmetry folds the point into one corner of the box. The first term counts outside, the second
// inside. For a sharp box from (0, 0) to (10, 10) and the point (13, 14), q is (3, 4) and the
// distance 5. The radius is limited to half the shorter side.
float IconPainter::BoxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius) {
    const glm::vec2 half = (hi - lo) * 0.5f;
    const float r = std::min(radius, std::min(half.x, half.y));
    const glm::vec2 q = glm::abs(p - (lo + hi) * 0.5f) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float IconPainter::LineDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // The nearest place along the segment, from 0 at `a` to 1 at `b`; clamping it makes the round
    // caps. Equal ends give 0, so the line becomes a dot.
    const float h = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - a - ab * h) - width * 0.5f;
}

// Needs at least one vertex and no two equal neighbours, as an edge without length would divide by
// zero. Squared distances are compared, and the root is taken once at the end.
float IconPainter::PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // Exact distance to the outline, signed by the even-odd crossing rule.
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The sign flips for each edge that a horizontal ray from the point crosses; an odd count
        // ends negative, meaning inside. Using >= at one end and < at the other counts a shared
        // vertex once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

void IconPainter::Circle(glm::vec2 c, float r, const Paint& p, bool outlined) {
    Fill([=](glm::vec2 q) { return CircleDistance(q, c, r); }, c - glm::vec2(r), c + glm::vec2(r),
         p, outlined);
}

// `r` is the middle of the band: radius 36 with width 3 covers 34.5 to 37.5.
void IconPainter::Ring(glm::vec2 c, float r, float width, const Paint& p, bool outlined) {
    Fill([=](glm::vec2 q) { return std::abs(glm::length(q - c) - r) - width * 0.5f; },
         c - glm::vec2(r + width), c + glm::vec2(r + width), p, outlined);
}

void IconPainter::Box(glm::vec2 lo, glm::vec2 hi, float radius, const Paint& p, bool outlined) {
    Fill([=](glm::vec2 q) { return BoxDistance(q, lo, hi, radius); }, lo, hi, p, outlined);
}

void IconPainter::Line(glm::vec2 a, glm::vec2 b, float width, const Paint& p, bool outlined) {
    const glm::vec2 r(width * 0.5f);
    Fill([=](glm::vec2 q) { return LineDistance(q, a, b, width); }, glm::min(a, b) - r,
         glm::max(a, b) + r, p, outlined);
}

// The smallest distance over all segments makes one union, so a translucent stroke does not darken
// at its joints.
void IconPainter::Stroke(const std::vector<glm::vec2>& pts, float width, const Paint& p,
                         bool outlined) {
    if (pts.empty()) return;
    glm::vec2 lo = pts[0], hi = pts[0];
    for (const glm::vec2& q : pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
    Fill(
        [pts, width](glm::vec2 q) {
            // Starting with a segment of no length lets a single point draw a dot.
            float d = LineDistance(q, pts[0], pts[0], width);
            for (size_t i = 1; i < pts.size(); ++i)
                d = std::min(d, LineDistance(q, pts[i - 1], pts[i], width));
            return d;
        },
        lo - glm::vec2(width), hi + glm::vec2(width), p, outlined);
}

void IconPainter::Polygon(const std::vector<glm::vec2>& pts, const Paint& p, bool outlined) {
    if (pts.size() < 3) return;
    glm::vec2 lo = pts[0], hi = pts[0];
    for (const glm::vec2& q : pts) lo = glm::min(lo, q), hi = glm::max(hi, q);
    Fill([pts](glm::vec2 q) { return PolygonDistance(q, pts); }, lo, hi, p, outlined);
}

// Undoes the premultiplication, which needs an alpha above zero; clear pixels are handled apart
// for that reason. Both coordinates must lie within 0 to pixels_ - 1, as they are not checked.
glm::vec4 IconPainter::PixelAt(int x, int y) const {
    const glm::vec4 c = premultiplied_[static_cast<size_t>(y * pixels_ + x)];
    if (c.a <= 0.0f) return glm::vec4(glm::vec3(outlineColour_), 0.0f);
    return {glm::vec3(c) / c.a, c.a};
}

SpritePtr IconPainter::ToSprite(const std::string& name) const {
    std::vector<uint8_t> rgba(premultiplied_.size() * 4);
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < pixels_; ++y) {
        // With 96 pixels, the picture's top line y = 0 goes to row 95.
        const int row = pixels_ - 1 - y;  // textures run bottom to top
        for (int x = 0; x < pixels_; ++x) {
            // Clear pixels take the rim's colour so filtering never brings in a light fringe.
            const glm::vec4 c = PixelAt(x, y);
            uint8_t* out = &rgba[static_cast<size_t>(row * pixels_ + x) * 4];
            out[0] = byte(c.r), out[1] = byte(c.g), out[2] = byte(c.b), out[3] = byte(c.a);
        }
    }
    auto texture = vel::Texture::Create(pixels_, pixels_, rgba, true);
    texture->name = name;
    return vel::Sprite::FromTexture(texture, name);
}

}  // namespace vel
