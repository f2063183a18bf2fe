// Text meshes: one quad per glyph from the atlas, placed by the layout.
#include "platform/ui/Text.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/FontLibrary.hpp"
#include "platform/ui/GlyphAtlas.hpp"

#include <cmath>

namespace vel {

// Turns a string into textured quads, laying it out in screen pixels and scaling the result back
// to canvas units. SettingsFor converts the element's fields to pixels, LayoutAt runs the layout,
// shrinks it for best fit and caches it, and Populate places one quad per drawable glyph. There is
// a single cache entry, shared by layout() at scale 1 and Populate at the real scale. The
// reference LayoutAt returns points into that entry, so a later call with other inputs overwrites
// what it refers to.
TextSettings Text::SettingsFor(float width, float pixelScale) const {
    TextSettings s;
    s.font = font;
    s.bold = bold;
    s.pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelScale)));
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    // Zero stands for no wrapping, so a wrapped width is kept at 1 or more even when the rect has
    // none.
    s.wrapWidth = horizontalOverflow == Overflow::Wrap ? std::max(width * pixelScale, 1.0f) : 0.0f;
    return s;
}

const TextLayoutResult& Text::LayoutAt(glm::vec2 size, float pixelScale) {
    const TextSettings s = SettingsFor(size.x, pixelScale);
    // The box matters only to best fit. Left at zero otherwise, it keeps a change of height from
    // discarding a valid layout.
    const glm::vec2 box = bestFit ? size * pixelScale : glm::vec2(0.0f);
    if (cache_.valid && cache_.text == text && cache_.settings == s && cache_.box == box)
        return cache_.result;
    cache_.result = TextLayout::Layout(text, s);
    // A fit that has to break a word in two (not at a space, not between CJK characters)
    // is no fit: the text shrinks instead.
    auto splitsWord = [](const TextLayoutResult& r) {
        for (size_t i = 0; i + 1 < r.lines.size(); ++i) {
            const int end = r.lines[i].endChar;
            // A line that ends at the very start or end of the text has no character pair to
            // compare.
            if (end <= 0 || end >= static_cast<int>(r.text.size())) continue;
            const char32_t a = r.text[static_cast<size_t>(end - 1)];
            const char32_t b = r.text[static_cast<size_t>(end)];
            const bool wide = a >= 0x2E80 || b >= 0x2E80;
            if (a != U' ' && a != U'\n' && b != U' ' && b != U'\n' && !wide) return true;
        }
        return false;
    };
    auto fits = [&box, &splitsWord](const TextLayoutResult& r) {
        return r.width <= box.x + 0.5f && r.height <= box.y + 0.5f && !splitsWord(r);
    };
    if (bestFit && !fits(cache_.result)) {
        // The largest size that fits, found by halving the range of sizes.
        const int smallest = std::max(1, static_cast<int>(std::lround(
                                             static_cast<float>(minFontSize) * pixelScale)));
        // The full size has just failed, so the search starts one below it. If minFontSize is not
        // smaller than that size, the range is empty and the first layout stays.
        int lo = smallest, hi = s.pixelSize - 1;
        TextSettings t = s;
        TextLayoutResult best;
        bool found = false;
        while (lo <= hi) {
            // From 12 to 23 with 18 the largest that fits, it tries 17, 20, 18 and 19, and keeps
            // 18.
            t.pixelSize = (lo + hi) / 2;
            TextLayoutResult r = TextLayout::Layout(text, t);
            if (fits(r)) {
                best = std::move(r);
                found = true;
                lo = t.pixelSize + 1;
            } else {
                hi = t.pixelSize - 1;
            }
        }
        // When no size fits, the smallest is used and may overflow.
        if (!found && smallest < s.pixelSize) {
            t.pixelSize = smallest;
            best = TextLayout::Layout(text, t);
            found = true;
        }
        if (found) cache_.result = std::move(best);
    }
    cache_.text = text;
    // The key holds the requested settings, not the shrunken size, so the next identical request
    // matches without a new search.
    cache_.settings = s;
    cache_.box = box;
    cache_.valid = true;
    return cache_.result;
}

const TextLayoutResult& Text::layout() {
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    // Without a rect the width is large enough that ordinary text does not wrap.
    return LayoutAt(rt ? rt->rectSize() : glm::vec2(1e6f), 1.0f);
}

glm::vec2 Text::preferredSize() {
    const TextLayoutResult r = TextLayout::Layout(text, SettingsFor(0, 1.0f));
    return {r.width, r.height};
}

glm::vec2 Text::BlockOrigin(const UiPlacement& rect, float height) const {
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, giving row 1 and
    // column 2.
    const int a = static_cast<int>(alignment);
    const int row = a / 3;  // 0 upper, 1 middle, 2 lower
    float top = rect.max.y;
    if (row == 1)
        top = (rect.min.y + rect.max.y) * 0.5f + height * 0.5f;
    else if (row == 2)
        top = rect.min.y + height;
    return {rect.min.x, top};
}

void Text::Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) {
    if (text.empty()) return;
    // Keeps the division for inv away from zero.
    pixelScale = std::max(pixelScale, 0.01f);
    const TextLayoutResult& r = LayoutAt(rect.size(), pixelScale);
    if (!r.face) return;
    // Takes the size from the layout result, as best fit may have chosen a smaller one than
    // fontSize asks for.
    SizedFont* font = FontLibrary::Get().Sized(*r.face, r.pixelSize);
    if (!font) return;
    const float inv = 1.0f / pixelScale;
    const glm::vec2 origin = BlockOrigin(rect, r.height * inv);
    const int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const glm::u8vec4 own = ToColor32(color);
    GlyphAtlas& atlas = GlyphAtlas::Get();
    for (const LayoutGlyph& g : r.glyphs) {
        const AtlasGlyph& ag = atlas.Glyph(*font, g.glyph);
        // A glyph without an atlas page has no picture to draw; the pens of the others come from
        // the layout and do not shift.
        if (ag.page < 0) continue;
        const LayoutLine& line = r.lines[static_cast<size_t>(g.line)];
        const float lineWidth = line.width * inv;
        float x = origin.x;
        // A right-to-left paragraph starts at the right where the layout aligns to the start.
        if (col == 2 || (col == 0 && line.rightToLeft))
            x = rect.max.x - lineWidth;
        else if (col == 1)
            x = (rect.min.x + rect.max.x) * 0.5f - lineWidth * 0.5f;
        // Pixel-snap the pen in screen space so glyphs stay crisp.
        const glm::vec2 pen{x + std::round(g.pen.x) * inv, origin.y + std::round(g.pen.y) * inv};
        const glm::vec2 a = pen + ag.offset * inv, b = a + ag.size * inv;
        glm::u8vec4 c = own;
        if (g.color >= 0) {
            c = r.colors[static_cast<size_t>(g.color)];
            // Coloured spans fade with the element: a span alpha of 128 under an own alpha of 128
            // becomes 64.
            c.a = static_cast<uint8_t>(c.a * own.a / 255);
        }
        // Looked up per glyph because neighbouring glyphs may lie on different atlas pages.
        UiMesh::Part& part = mesh.PartFor(atlas.page(ag.page).get(), true);
        mesh.AddQuad(part, a, b, ag.uvMin, ag.uvMax, c);
    }
}

}  // namespace vel
