// Fonts found through Fontconfig by glyph coverage, opened with FreeType and HarfBuzz.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace vel {

// One face of one font file (a .ttc holds several).
struct FontFace {
    int id = -1;
    std::string file;
    int index = 0;
    std::string family;
};

// A face opened at one pixel size, for shaping and rasterizing.
struct SizedFont {
    const FontFace* face = nullptr;
    int pixelSize = 0;
    FT_FaceRec_* ft = nullptr;
    hb_font_t* hb = nullptr;
    float ascent = 0, descent = 0, lineHeight = 0;  // pixels; descent is negative
};

class FontLibrary {
  public:
    static FontLibrary& Get();

    // The face for `text` in the font named by `pattern` (a Fontconfig name such as
    // "DejaVu Sans", "sans-serif" or "DejaVu Sans:bold"): the first face of the
    // family's sorted list whose charset covers every character of the text; when none
    // covers all, the one that covers most (logged). Null only when Fontconfig finds
    // no usable font at all (logged).
    const FontFace* Choose(const std::string& pattern, bool bold, std::u32string_view text);
    // That face at `pixelSize` (1..512), opened once and kept.
    SizedFont* Sized(const FontFace& face, int pixelSize);

    // Whether the face's charset has this character.
    [[nodiscard]] bool Covers(const FontFace& face, char32_t c) const;

    // Drops every opened face (tests, shutdown). Pointers handed out become invalid.
    void Clear();

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

  private:
    FontLibrary();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-8 → code points; invalid bytes become U+FFFD.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);
[[nodiscard]] std::string EncodeUtf8(std::u32string_view text);

}  // namespace vel
