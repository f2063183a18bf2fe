// Shelf packing of FreeType bitmaps into RGBA atlas pages.
#include "platform/ui/GlyphAtlas.hpp"

#include "platform/io/Log.hpp"
#include "platform/ui/FontLibrary.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vel {

namespace {
// Renders each glyph on first request and packs it into shared texture pages. Glyph answers from
// its cache or rasterizes with FreeType, has Place reserve a spot, uploads the pixels and records
// where they went. The shelf position describes the newest page only, so Place and the upload both
// work on the last page and earlier ones are not filled further.
constexpr int kPad = 1;  // empty border so linear filtering never bleeds between glyphs
}

GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::Clear() {
    pages_.clear();
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

void GlyphAtlas::AddPage() {
    pages_.push_back(Texture::Create(kPageSize, kPageSize, {}, true));
    pages_.back()->name = "glyph atlas " + std::to_string(pages_.size());
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    // Checked first, because a glyph larger than a page would not fit on a new one either.
    if (w + 2 * kPad > kPageSize || h + 2 * kPad > kPageSize) return false;
    if (pages_.empty()) AddPage();
    // On a fresh page a 10x12 glyph lands at (1, 1), moves shelfX_ to 12 and makes the shelf 14
    // high.
    if (shelfX_ + w + 2 * kPad > kPageSize) {  // next shelf
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // AddPage also resets the shelf, so the position below is read after it.
    if (shelfY_ + h + 2 * kPad > kPageSize) AddPage();
    x = shelfX_ + kPad;
    y = shelfY_ + kPad;
    shelfX_ += w + 2 * kPad;
    shelfHeight_ = std::max(shelfHeight_, h + 2 * kPad);
    return true;
}

const AtlasGlyph& GlyphAtlas::Glyph(SizedFont& font, unsigned glyphIndex) {
    const auto key = std::make_tuple(font.face->id, font.pixelSize, glyphIndex);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    // Stored before rendering, so blank and failed glyphs are cached as default entries and not
    // tried again.
    AtlasGlyph& g = glyphs_[key];
    FT_Face ft = font.ft;
    if (FT_Load_Glyph(ft, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        log::Warn("UI", "glyph {} of {} cannot be rendered", glyphIndex, font.face->file);
        return g;
    }
    const FT_Bitmap& bm = ft->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return g;
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        log::Warn("UI", "glyph {} of {} at {} px is too big for the atlas", glyphIndex,
                  font.face->file, font.pixelSize);
        return g;
    }
    // Texture rows run bottom to top, FreeType rows top to bottom.
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int row = 0; row < h; ++row) {
        // The pitch is signed, hence the ptrdiff_t arithmetic.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        // Flips the rows: with h = 3, source row 0 goes to row 2.
        uint8_t* dst = rgba.data() + static_cast<size_t>((h - 1 - row) * w * 4);
        for (int col = 0; col < w; ++col) {
            uint8_t c = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                c = src[col];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                c = (src[col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
            // Coverage fills all four channels, which makes white with premultiplied alpha.
            dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = dst[col * 4 + 3] = c;
        }
    }
    pages_.back()->Update(x, y, w, h, rgba.data());
    const float inv = 1.0f / static_cast<float>(kPageSize);
    g.page = static_cast<int>(pages_.size()) - 1;
    g.uvMin = glm::vec2(static_cast<float>(x), static_cast<float>(y)) * inv;
    g.uvMax = glm::vec2(static_cast<float>(x + w), static_cast<float>(y + h)) * inv;
    // bitmap_top is the top edge above the baseline; subtracting h gives the bottom edge, so top 9
    // and height 12 give -3.
    g.offset = {static_cast<float>(ft->glyph->bitmap_left),
                static_cast<float>(ft->glyph->bitmap_top - h)};
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    return g;
}

}  // namespace vel
