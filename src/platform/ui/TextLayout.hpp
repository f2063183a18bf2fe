// Shaping, line breaking and measuring of text, without drawing anything.
#pragma once

#include "platform/ui/RichText.hpp"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct FontFace;

struct TextSettings {
    std::string font = "DejaVu Sans";  // a Fontconfig name: family, generic or "Family:bold"
    bool bold = false;
    int pixelSize = 24;        // em size in pixels
    float lineSpacing = 1.0f;  // multiple of the font's line height
    float wrapWidth = 0;       // break lines to this width; 0 = only at "\n"
    bool richText = true;      // parse <color=…> markup
    bool operator==(const TextSettings&) const = default;
};

struct LayoutGlyph {
    unsigned glyph = 0;   // glyph index in the chosen face; 0 means the face lacks it
    glm::vec2 pen{0.0f};  // baseline origin; x from the line's left, y up from the top
    int cluster = 0;      // index into TextLayoutResult::text of the first character
    int line = 0;
    int color = -1;  // index into colors, or -1 for the widget's colour
};

struct LayoutLine {
    int firstChar = 0, endChar = 0;  // character range in `text`, trailing spaces included
    size_t firstGlyph = 0, glyphCount = 0;
    float width = 0;     // without trailing spaces
    float baseline = 0;  // y of the baseline (negative: below the top)
    bool rightToLeft = false;  // the line's paragraph reads right to left (Arabic)
};

struct TextLayoutResult {
    std::u32string text;              // visible characters (markup removed)
    std::vector<Color32> colors;      // markup colours
    std::vector<LayoutGlyph> glyphs;  // in drawing order, left to right per line
    std::vector<LayoutLine> lines;    // at least one, even for empty text
    float width = 0, height = 0;      // the block: widest line; top of the first line to
                                      // the bottom of the last
    float ascent = 0, descent = 0, lineHeight = 0;
    const FontFace* face = nullptr;  // null when no font could be found
    int pixelSize = 0;
    int missingGlyphs = 0;  // characters drawn as the face's "missing" box

    // Text of line `i` as UTF-8 (trailing spaces removed), for tests and logs.
    [[nodiscard]] std::string LineText(size_t i) const;
    // Position of the caret before character `index` (0..text.size()): x on the line,
    // baseline y, and the line.
    [[nodiscard]] glm::vec2 CaretPosition(int index, int* line = nullptr) const;
    // Index of the character boundary nearest to a point (x on the line, y from the top).
    [[nodiscard]] int CharacterAt(glm::vec2 point) const;
};

class TextLayout {
  public:
    // Lays out `utf8`. Each paragraph is ordered with the bidirectional algorithm: a
    // paragraph that starts with Arabic reads right to left, numbers and Latin names in
    // it keep their own order, and glyphs come out left to right as they are drawn.
    [[nodiscard]] static TextLayoutResult Layout(std::string_view utf8,
                                                 const TextSettings& settings);
    [[nodiscard]] static glm::vec2 Measure(std::string_view utf8, const TextSettings& settings);
};

}  // namespace vel
