// Text layout: font choice by coverage, bidirectional runs (FriBidi) shaped by HarfBuzz,
// greedy line breaking at spaces and between CJK characters.
#include "platform/ui/TextLayout.hpp"

#include "platform/ui/FontLibrary.hpp"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Turns UTF-8 text into lines of positioned glyphs. Layout strips the markup, picks one face for
// the text, then takes one paragraph at a time: split it into direction runs, shape them, sum
// glyph advances per character, fill lines greedily from those sums and place each line's glyphs
// in visual order. Clusters end up as indices into the whole text, the numbering that breaking,
// colours and caret lookup share. The result's own methods read the stored lines and glyphs and
// shape nothing again.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0;
}

// Chinese and Japanese lines may break between any two characters. Korean separates
// words with spaces, so Hangul breaks there like Latin (a word too long for the line
// still breaks between syllables).
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing marks and small kana never start a line; opening marks never end one.
bool NoBreakBefore(char32_t c) {
    static const std::u32string k =
        U"、。，．・：；？！ー」』）】〉》〕｝ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ)]},.!?;:"
        U"%";
    return k.find(c) != std::u32string::npos;
}
bool NoBreakAfter(char32_t c) {
    static const std::u32string k = U"「『（【〈《〔｛([{";
    return k.find(c) != std::u32string::npos;
}

struct ShapedGlyph {
    unsigned id;
    // Index of the character the glyph comes from: relative to the paragraph after Shape, to the
    // whole text once Layout has added paraStart.
    int cluster;
    float advance, xOffset, yOffset;
};

struct Run {
    int start, end;
    bool rtl;
    int level;
    std::vector<ShapedGlyph> glyphs;  // visual order
};

// Splits a paragraph into runs of one embedding level with the Unicode bidirectional
// algorithm (FriBidi): odd levels read right to left. The paragraph's own direction is
// that of its first strong character; `rtlParagraph` reports it.
std::vector<Run> DirectionRuns(const std::u32string& p, bool& rtlParagraph) {
    const int n = static_cast<int>(p.size());
    rtlParagraph = false;
    std::vector<Run> runs;
    if (n == 0) return runs;
    std::vector<FriBidiChar> chars(p.begin(), p.end());
    std::vector<FriBidiCharType> types(static_cast<size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
    std::vector<FriBidiLevel> levels(static_cast<size_t>(n), 0);
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    // Passed in as "neutral" so that FriBidi derives the direction from the text, and written back
    // with the direction it resolved.
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                            levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), 0);  // out of memory: plain left to right
        base = FRIBIDI_PAR_LTR;
    }
    rtlParagraph = FRIBIDI_IS_RTL(base);
    // Each pass takes the longest stretch of equal levels, so the runs are in logical order, never
    // empty, and cover the paragraph without gaps.
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && levels[static_cast<size_t>(j)] == levels[static_cast<size_t>(i)]) ++j;
        // FriBidi keeps levels (never negative) in signed chars.
        const int level = static_cast<unsigned char>(levels[static_cast<size_t>(i)]);
        runs.push_back({i, j, (level & 1) != 0, level, {}});
        i = j;
    }
    return runs;
}

// The visual order of the runs that touch a line: from the highest level down to the
// lowest odd one, every stretch of runs at that level or above is reversed.
std::vector<const Run*> VisualOrder(const std::vector<const Run*>& logical) {
    std::vector<const Run*> order = logical;
    int highest = 0, lowestOdd = 1000;
    for (const Run* r : order) {
        highest = std::max(highest, r->level);
        if (r->level & 1) lowestOdd = std::min(lowestOdd, r->level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < order.size();) {
            if (order[i]->level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && order[j]->level >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

// Needs run.start and run.end relative to the paragraph. HarfBuzz gets the whole paragraph with
// the run as a range inside it, so letters at the run's edges are shaped with their neighbours in
// view and clusters count from the paragraph's start.
void Shape(const SizedFont& font, const std::u32string& p, Run& run) {
    hb_buffer_t* buf = hb_buffer_create();
    std::vector<uint32_t> cps(p.begin(), p.end());
    for (auto& c : cps) {
        if (c == U'\t') c = U' ';
    }
    hb_buffer_add_utf32(buf, cps.data(), static_cast<int>(cps.size()),
                        static_cast<unsigned>(run.start), run.end - run.start);
    // Set before the guess below, which fills in only what is still unset (script and language)
    // and so keeps the direction found by FriBidi.
    hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font.hb, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // Positions come in 64ths of a pixel: an advance of 832 becomes 13. They are copied out
        // because the arrays belong to the buffer destroyed below.
        run.glyphs.push_back({info[i].codepoint, static_cast<int>(info[i].cluster),
                              static_cast<float>(pos[i].x_advance) / 64.0f,
                              static_cast<float>(pos[i].x_offset) / 64.0f,
                              static_cast<float>(pos[i].y_offset) / 64.0f});
    }
    hb_buffer_destroy(buf);
}

}  // namespace

TextLayoutResult TextLayout::Layout(std::string_view utf8, const TextSettings& s) {
    TextLayoutResult out;
    RichText rich = RichText::Parse(utf8, s.richText);
    out.text = std::move(rich.text);
    out.colors = std::move(rich.colors);
    out.pixelSize = std::clamp(s.pixelSize, 1, 512);

    FontLibrary& lib = FontLibrary::Get();
    out.face = lib.Choose(s.font, s.bold, out.text);
    SizedFont* font = out.face ? lib.Sized(*out.face, out.pixelSize) : nullptr;
    if (font) {
        out.ascent = font->ascent;
        out.descent = font->descent;
        out.lineHeight = font->lineHeight * s.lineSpacing;
    } else {
        // Without a font, metrics come from the size alone: 20 pixels give ascent 16, descent -4
        // and line height 24 before spacing. No glyphs are made, all advances stay 0, and lines
        // end only at newlines.
        out.ascent = static_cast<float>(out.pixelSize) * 0.8f;
        out.descent = -static_cast<float>(out.pixelSize) * 0.2f;
        out.lineHeight = static_cast<float>(out.pixelSize) * 1.2f * s.lineSpacing;
    }

    const std::u32string& t = out.text;
    const int n = static_cast<int>(t.size());
    // Advance per character. A ligature's whole advance is on its first character and the others
    // keep 0, so sums are right only over whole clusters.
    std::vector<float> adv(static_cast<size_t>(n), 0.0f);
    std::vector<char> clusterStart(static_cast<size_t>(n) + 1, 0);
    clusterStart[static_cast<size_t>(n)] = 1;

    int paraStart = 0;
    // The test is <= so that empty text, and text ending in a newline, still gets a last empty
    // line: "a\n" has n = 2, and the pass with paraStart = 2 adds the second line.
    while (paraStart <= n) {
        int paraEnd = paraStart;
        while (paraEnd < n && t[static_cast<size_t>(paraEnd)] != U'\n') ++paraEnd;
        // Shape the paragraph (characters paraStart..paraEnd) run by run.
        const std::u32string para =
            t.substr(static_cast<size_t>(paraStart), static_cast<size_t>(paraEnd - paraStart));
        bool rtlParagraph = false;
        std::vector<Run> runs = DirectionRuns(para, rtlParagraph);
        for (Run& r : runs) {
            if (font) Shape(*font, para, r);
            for (ShapedGlyph& g : r.glyphs) {
                // Shape counted from the paragraph's start; the arrays indexed next cover the
                // whole text, so the shift must come first.
                g.cluster += paraStart;
                adv[static_cast<size_t>(g.cluster)] += g.advance;
                clusterStart[static_cast<size_t>(g.cluster)] = 1;
                if (g.id == 0 && t[static_cast<size_t>(g.cluster)] != U'\r') ++out.missingGlyphs;
            }
            r.start += paraStart;
            r.end += paraStart;
        }
        clusterStart[static_cast<size_t>(paraEnd)] = 1;

        // A run of spaces stays with the line before it: "ab  cd" can break only at 4, before the
        // "c". The clusterStart test keeps a break from splitting a ligature or a letter from its
        // combining mark.
        auto canBreakAt = [&](int i) {  // between i-1 and i
            if (i <= paraStart || i >= paraEnd || !clusterStart[static_cast<size_t>(i)]) {
                return false;
            }
            const char32_t a = t[static_cast<size_t>(i - 1)], b = t[static_cast<size_t>(i)];
            if (IsSpace(a)) return !IsSpace(b);
            if (IsSpace(b)) return false;
            if (IsCjk(a) || IsCjk(b)) return !NoBreakBefore(b) && !NoBreakAfter(a);
            return false;
        };
        auto trimmedWidth = [&](int a, int b) {
            while (b > a && IsSpace(t[static_cast<size_t>(b - 1)])) --b;
            float w = 0;
            for (int i = a; i < b; ++i) w += adv[static_cast<size_t>(i)];
            return w;
        };
        // Must be called in reading order, as the baseline follows from the number of lines
        // already stored: with ascent 20 and line height 30 the first is at -20, the second at
        // -50.
        auto emitLine = [&](int a, int b) {
            LayoutLine line;
            line.firstChar = a;
            line.endChar = b;
            line.width = trimmedWidth(a, b);
            line.baseline = -(out.ascent + static_cast<float>(out.lines.size()) * out.lineHeight);
            line.firstGlyph = out.glyphs.size();
            // Trailing spaces get no glyphs. In a right-to-left paragraph they could otherwise
            // come first in drawing order and push the visible text away from x = 0.
            int visibleEnd = b;
            while (visibleEnd > a && IsSpace(t[static_cast<size_t>(visibleEnd - 1)])) --visibleEnd;
            line.rightToLeft = rtlParagraph;
            std::vector<const Run*> onLine;
            for (const Run& r : runs)
                if (r.end > a && r.start < visibleEnd) onLine.push_back(&r);
            float x = 0;
            for (const Run* run : VisualOrder(onLine)) {
                const Run& r = *run;
                for (const ShapedGlyph& g : r.glyphs) {
                    // A run can span several lines, so each line picks out its own glyphs by
                    // cluster.
                    if (g.cluster < a || g.cluster >= visibleEnd) continue;
                    LayoutGlyph lg;
                    lg.glyph = g.id;
                    lg.pen = {x + g.xOffset, line.baseline + g.yOffset};
                    lg.cluster = g.cluster;
                    lg.line = static_cast<int>(out.lines.size());
                    lg.color =
                        rich.colorOf.empty() ? -1 : rich.colorOf[static_cast<size_t>(g.cluster)];
                    out.glyphs.push_back(lg);
                    x += g.advance;
                }
            }
            line.glyphCount = out.glyphs.size() - line.firstGlyph;
            out.width = std::max(out.width, line.width);
            out.lines.push_back(line);
        };

        // Greedy filling: take characters until the line would be too wide, then break
        // at the last opportunity (or, for one long word, before this character).
        int lineStart = paraStart;
        int lastBreak = -1;
        for (int i = paraStart; i < paraEnd; ++i) {
            if (canBreakAt(i)) lastBreak = i;
            // A space never forces a break, since trailing spaces do not count towards the width.
            if (s.wrapWidth <= 0 || IsSpace(t[static_cast<size_t>(i)])) continue;
            // The small margin absorbs float rounding when the text is exactly as wide as the
            // limit.
            if (trimmedWidth(lineStart, i + 1) <= s.wrapWidth + 0.01f) continue;
            // With advances of 10 and a limit of 45, "aaa bbb" reaches 50 at i = 4; lastBreak is
            // also 4, so "aaa " is emitted with width 30 and the next line starts at the first
            // "b".
            int at = lastBreak > lineStart ? lastBreak : -1;
            // No opportunity on this line: break inside the word, moving back to the start of a
            // cluster. If that is the line's own start, the cluster stays and overflows, because
            // breaking there would emit an empty line.
            if (at < 0 && i > lineStart) {
                at = i;
                while (at > lineStart && !clusterStart[static_cast<size_t>(at)]) --at;
                if (at == lineStart) at = -1;
            }
            if (at < 0) continue;
            emitLine(lineStart, at);
            lineStart = at;
            lastBreak = -1;
        }
        emitLine(lineStart, paraEnd);
        paraStart = paraEnd + 1;
    }
    const float lines = static_cast<float>(out.lines.size());
    // One line takes ascent minus descent, each further one a line height: ascent 20, descent -5,
    // line height 30 and three lines give 25 + 60 = 85.
    out.height = out.ascent - out.descent + (lines - 1) * out.lineHeight;
    return out;
}

glm::vec2 TextLayout::Measure(std::string_view utf8, const TextSettings& settings) {
    const TextLayoutResult r = Layout(utf8, settings);
    return {r.width, r.height};
}

std::string TextLayoutResult::LineText(size_t i) const {
    if (i >= lines.size()) return {};
    int a = lines[i].firstChar, b = lines[i].endChar;
    while (b > a && IsSpace(text[static_cast<size_t>(b - 1)])) --b;
    return EncodeUtf8(
        std::u32string_view(text).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

glm::vec2 TextLayoutResult::CaretPosition(int index, int* lineOut) const {
    index = std::clamp(index, 0, static_cast<int>(text.size()));
    size_t li = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Keeps the last line that starts at or before the index, so an index on a wrap boundary
        // belongs to the start of the next line.
        if (index >= lines[k].firstChar) li = k;
    }
    const LayoutLine& line = lines[li];
    if (lineOut) *lineOut = static_cast<int>(li);
    // The caret stands at the pen of the first glyph at or after the index, else at the
    // end of the last glyph before it.
    float x = 0;
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        if (glyphs[g].cluster >= index) return {glyphs[g].pen.x, line.baseline};
        x = glyphs[g].pen.x;
    }
    if (line.glyphCount > 0) x = line.width;
    return {x, line.baseline};
}

int TextLayoutResult::CharacterAt(glm::vec2 point) const {
    if (lines.empty()) return 0;
    size_t li = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        // baseline + ascent is the line's top, 0 for the first and more negative further down.
        // With line height 30 the tops are 0, -30, -60, and y = -35 selects the second line; a
        // point above the text selects the first.
        if (point.y <= lines[k].baseline + ascent) li = k;
    }
    const LayoutLine& line = lines[li];
    int best = line.firstChar;
    float bestDist = std::abs(point.x - CaretPosition(best).x);
    int end = line.endChar;
    for (int i = line.firstChar + 1; i <= end; ++i) {
        const float d = std::abs(point.x - CaretPosition(i).x);
        // Strictly less, so on a tie the lower index wins.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace vel
