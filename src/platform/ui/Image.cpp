// Image meshes: a quad, a cut quad for linear fills, a fan for radial fills.
#include "platform/ui/Image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vel {

// Turns an image's rect into textured triangles. Populate lets the shared skin rule dress the
// image once, fits the rect to the sprite's aspect if asked, then picks one of four shapes: a
// whole quad, nine slices, a cut quad or a radial fan. Positions and UVs are cut by the same
// fractions, so a partial fill crops the sprite instead of squeezing it.
std::function<void(Image&, glm::vec2)> Image::skinRule;

// The clamp lets Populate treat 0 as nothing to draw and 1 as the plain quad.
void Image::setFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

// Draws up to nine quads: corners keep their scaled size while edges and middle stretch. Border
// and padding are read as x left, y bottom, z right, w top.
void Image::AddSliced(UiMesh& mesh, glm::vec2 a, glm::vec2 b, glm::u8vec4 c) {
    UiMesh::Part& part = mesh.PartFor(sprite->texture.get(), false);
    a -= glm::vec2(sprite->padding.x, sprite->padding.y) * sliceScale;
    b += glm::vec2(sprite->padding.z, sprite->padding.w) * sliceScale;
    const glm::vec2 ua = sprite->uvMin(), ub = sprite->uvMax();
    const glm::vec2 texSize = glm::max(sprite->size(), glm::vec2(1e-6f));
    // Margins on screen, shrunk together when the rect is smaller than both of them.
    glm::vec2 lo = glm::vec2(sprite->border.x, sprite->border.y) * sliceScale;
    glm::vec2 hi = glm::vec2(sprite->border.z, sprite->border.w) * sliceScale;
    const glm::vec2 size = b - a;
    for (int axis = 0; axis < 2; ++axis) {
        const float need = lo[axis] + hi[axis];
        // Two 32-unit margins need 64; on a 48-unit axis k is 0.75 and each becomes 24, leaving no
        // middle. Testing need > 0 avoids dividing by zero when the axis size is negative and
        // there is no border.
        if (need > size[axis] && need > 0) {
            const float k = std::max(size[axis], 0.0f) / need;
            lo[axis] *= k;
            hi[axis] *= k;
        }
    }
    // UV cuts come from the unshrunk border, so a squeezed corner still shows its whole artwork.
    const glm::vec2 uvLo = ua + (ub - ua) * (glm::vec2(sprite->border.x, sprite->border.y) / texSize);
    const glm::vec2 uvHi = ub - (ub - ua) * (glm::vec2(sprite->border.z, sprite->border.w) / texSize);
    const float xs[4] = {a.x, a.x + lo.x, b.x - hi.x, b.x};
    const float ys[4] = {a.y, a.y + lo.y, b.y - hi.y, b.y};
    const float us[4] = {ua.x, uvLo.x, uvHi.x, ub.x};
    const float vs[4] = {ua.y, uvLo.y, uvHi.y, ub.y};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Skips columns and rows without extent, such as those of a zero border or a middle
            // that was squeezed away.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            mesh.AddQuad(part, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                         {us[i + 1], vs[j + 1]}, c);
        }
    }
}

void Image::Populate(UiMesh& mesh, const UiPlacement& place, float) {
    if (!skinned_) {
        // Set before the call, so the rule runs at most once per image. It may change sprite or
        // type, so it has to run before they are read below.
        skinned_ = true;
        if (skinRule && skin != "none") skinRule(*this, place.max - place.min);
    }
    glm::vec2 a = place.min, b = place.max;
    // A 200x100 sprite in a 300x300 rect wants 2:1, so the height becomes 150 and the quad moves
    // up by 75 to stay centred.
    if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0) {
        const float want = sprite->rect.z / sprite->rect.w;
        const glm::vec2 size = b - a;
        glm::vec2 fitted = size;
        if (size.x / std::max(size.y, 1e-6f) > want)
            fitted.x = size.y * want;
        else
            fitted.y = size.x / want;
        a = a + (size - fitted) * 0.5f;
        b = a + fitted;
    }
    const glm::vec2 ua = sprite ? sprite->uvMin() : glm::vec2(0),
                    ub = sprite ? sprite->uvMax() : glm::vec2(1);
    const glm::u8vec4 c = ToColor32(color);
    UiMesh::Part& part = mesh.PartFor(sprite ? sprite->texture.get() : nullptr, false);
    if (type == Type::Sliced && sprite) {
        AddSliced(mesh, a, b, c);
        return;
    }
    // A Sliced image without a sprite also ends here, as a plain quad.
    if (type != Type::Filled || fillAmount_ >= 1.0f) {
        mesh.AddQuad(part, a, b, ua, ub, c);
        return;
    }
    // The fan below divides by the sweep, which would be zero here.
    if (fillAmount_ <= 0.0f) return;
    auto lerp = [](glm::vec2 p, glm::vec2 q, glm::vec2 t) { return p + (q - p) * t; };
    if (fillMethod != FillMethod::Radial360) {
        // t0 and t1 are the kept range as fractions of the rect. A fill of 0.3 from the right
        // keeps 0.7 to 1.
        glm::vec2 t0{0, 0}, t1{1, 1};
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        if (fillOrigin == 0)
            t1[axis] = fillAmount_;
        else
            t0[axis] = 1.0f - fillAmount_;
        mesh.AddQuad(part, lerp(a, b, t0), lerp(a, b, t1), lerp(ua, ub, t0), lerp(ua, ub, t1), c);
        return;
    }
    // Radial: a fan from the centre over the filled angle, cut to the rect.
    const glm::vec2 centre = (a + b) * 0.5f, half = (b - a) * 0.5f;
    const float pi = std::numbers::pi_v<float>;
    const float startAngle = std::array<float, 4>{
        -pi / 2, 0, pi / 2, pi}[static_cast<size_t>(std::clamp(fillOrigin, 0, 3))];
    // Angles grow counter-clockwise with y up, so a clockwise fill has a negative sweep.
    const float sweep = fillAmount_ * 2 * pi * (fillClockwise ? -1.0f : 1.0f);
    // Finds where a ray from the centre leaves the rect: the nearer of its crossings with the
    // vertical and horizontal edges. A ray parallel to an edge gets a huge distance, so the other
    // one wins.
    auto boundary = [&](float ang) {
        const glm::vec2 d{std::cos(ang), std::sin(ang)};
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    std::vector<float> angles{startAngle};
    // The rect's corners inside the sweep keep the fan's outline on the rect.
    const float corners[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                              std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)};
    std::vector<float> inside;
    for (float k : corners) {
        // atan2 gives one angle per corner, but the sweep may run past that range, so whole turns
        // are tried too. On a square, half a clockwise fill from the top takes the corners at 45
        // and -45 degrees (rel 0.25 and 0.75). The strict bounds leave out corners that coincide
        // with the start or end angle.
        for (int turn = -2; turn <= 2; ++turn) {
            const float ang = k + static_cast<float>(turn) * 2 * pi;
            const float rel = (ang - startAngle) / sweep;
            if (rel > 0 && rel < 1) inside.push_back(ang);
        }
    }
    // Sorting by progress along the sweep gives the right order for both directions.
    std::sort(inside.begin(), inside.end(), [&](float x, float y) {
        return (x - startAngle) / sweep < (y - startAngle) / sweep;
    });
    angles.insert(angles.end(), inside.begin(), inside.end());
    angles.push_back(startAngle + sweep);
    auto uvAt = [&](glm::vec2 p) {
        const glm::vec2 t = (p - a) / glm::max(b - a, glm::vec2(1e-6f));
        return ua + (ub - ua) * t;
    };
    const UiVertex vc{centre, uvAt(centre), c};
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        const glm::vec2 p = boundary(angles[i]), q = boundary(angles[i + 1]);
        part.vertices.push_back(vc);
        part.vertices.push_back({p, uvAt(p), c});
        part.vertices.push_back({q, uvAt(q), c});
    }
}

}  // namespace vel
