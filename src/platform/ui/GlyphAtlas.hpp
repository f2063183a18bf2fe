// Rasterized glyphs packed into atlas pages (coverage in the red channel).
#pragma once

#include "platform/render/Texture.hpp"

#include <glm/glm.hpp>

#include <map>
#include <tuple>
#include <vector>

namespace vel {

struct SizedFont;

struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (spaces)
    glm::vec2 uvMin{0}, uvMax{0};
    glm::vec2 offset{0};  // bottom-left of the bitmap relative to the pen, y up
    glm::vec2 size{0};    // pixels
};

class GlyphAtlas {
  public:
    static constexpr int kPageSize = 1024;

    static GlyphAtlas& Get();

    // The glyph of that font, rasterized and packed on first use. When a page is full
    // a new page is added; pages are never repacked, so handed-out UVs stay valid.
    const AtlasGlyph& Glyph(SizedFont& font, unsigned glyphIndex);
    [[nodiscard]] const TexturePtr& page(int index) const {
        return pages_[static_cast<size_t>(index)];
    }
    [[nodiscard]] int pageCount() const { return static_cast<int>(pages_.size()); }
    [[nodiscard]] size_t glyphCount() const { return glyphs_.size(); }
    // Forgets every glyph and page (tests; after FontLibrary::Clear).
    void Clear();

  private:
    bool Place(int w, int h, int& x, int& y);
    void AddPage();

    std::vector<TexturePtr> pages_;
    std::map<std::tuple<int, int, unsigned>, AtlasGlyph> glyphs_;  // (face, size, glyph)
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace vel
