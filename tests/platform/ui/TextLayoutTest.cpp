// Text layout with the real fonts: every script covered, shaping, line breaks, markup.
#include "platform/ui/FontLibrary.hpp"
#include "platform/ui/TextLayout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

struct Greeting {
    const char* language;
    const char* text;
    const char* family;  // the face coverage should pick
};

// The showcase greetings: one real sentence per language of the game.
const Greeting kGreetings[] = {
    {"English", "Welcome to Velmora Dash!", "DejaVu Sans"},
    {"Russian", "Добро пожаловать в Velmora Dash!", "DejaVu Sans"},
    {"French", "Bienvenue dans Velmora Dash !", "DejaVu Sans"},
    {"German", "Willkommen bei Velmora Dash!", "DejaVu Sans"},
    {"Spanish", "¡Bienvenido a Velmora Dash!", "DejaVu Sans"},
    {"Portuguese", "Bem-vindo ao Velmora Dash!", "DejaVu Sans"},
    {"Arabic", "مرحبا بك في فيلمورا داش", "DejaVu Sans"},
    {"Japanese", "ヴェルモラ・ダッシュへようこそ！", "WenQuanYi Micro Hei"},
    {"Korean", "벨모라 대시에 오신 것을 환영합니다!", "WenQuanYi Micro Hei"},
    {"Chinese", "欢迎来到韦尔莫拉冲刺！", "WenQuanYi Micro Hei"},
    {"Vietnamese", "Chào mừng bạn đến với Velmora Dash!", "DejaVu Sans"},
};

TEST(TextLayout, EveryLanguageFindsAFaceWithAllItsGlyphs) {
    for (const Greeting& g : kGreetings) {
        const TextLayoutResult r = TextLayout::Layout(g.text, {});
        ASSERT_NE(r.face, nullptr) << g.language;
        EXPECT_EQ(r.face->family, g.family) << g.language;
        EXPECT_EQ(r.missingGlyphs, 0) << g.language;
        for (const LayoutGlyph& glyph : r.glyphs) {
            EXPECT_NE(glyph.glyph, 0u) << g.language << " character " << glyph.cluster;
        }
        EXPECT_GT(r.width, 100.0f) << g.language;
        EXPECT_EQ(r.lines.size(), 1u) << g.language << " does not wrap without a width";
    }
}

TEST(TextLayout, ArabicIsShapedIntoJoinedForms) {
    // "ب" alone is its isolated form; in "ببب" the letters join, so HarfBuzz picks other
    // glyphs (initial, medial, final), and lays the run out right to left.
    const TextLayoutResult alone = TextLayout::Layout("ب", {});
    const TextLayoutResult joined = TextLayout::Layout("ببب", {});
    ASSERT_EQ(joined.glyphs.size(), 3u);
    for (const LayoutGlyph& g : joined.glyphs) EXPECT_NE(g.glyph, alone.glyphs[0].glyph);
    EXPECT_NE(joined.glyphs.front().glyph, joined.glyphs.back().glyph);
    EXPECT_EQ(joined.glyphs.front().cluster, 2) << "the last letter is drawn leftmost";
    // Latin after Arabic keeps its own order in the line.
    const TextLayoutResult mixed = TextLayout::Layout("OK مرحبا", {});
    EXPECT_EQ(mixed.glyphs.front().cluster, 0);
}

TEST(TextLayout, BreaksAtSpacesBetweenCjkCharactersAndAtNewlines) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Welcome to Velmora Dash!", 200, {"Welcome to", "Velmora Dash!"}},
        {"Добро пожаловать в Velmora Dash!", 200, {"Добро", "пожаловать в", "Velmora Dash!"}},
        {"欢迎来到韦尔莫拉冲刺！", 200, {"欢迎来到韦尔莫拉", "冲刺！"}},
        // Closing marks never start a line: "！" goes down with the character before it.
        {"欢迎来到韦尔莫拉！", 192, {"欢迎来到韦尔莫", "拉！"}},
        // Korean breaks at its spaces.
        {"벨모라 대시에 오신 것을 환영합니다!", 200, {"벨모라 대시에", "오신 것을", "환영합니다!"}},
        {"Double tap to\nuse <color=lime>HOVERBOARD</color>",
         0,
         {"Double tap to", "use HOVERBOARD"}},
        // A word longer than the line breaks inside it rather than overflowing.
        {"Supercalifragilistic", 100, {"Superca", "lifragilis", "tic"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        TextSettings s;
        s.wrapWidth = c.width;
        const TextLayoutResult r = TextLayout::Layout(c.text, s);
        std::vector<std::string> got;
        for (size_t i = 0; i < r.lines.size(); ++i) got.push_back(r.LineText(i));
        EXPECT_EQ(got, c.lines) << c.text;
        for (const LayoutLine& l : r.lines) {
            if (c.width > 0) {
                EXPECT_LE(l.width, c.width + 0.01f) << c.text;
            }
        }
    }
}

TEST(TextLayout, LinesStackByTheLineHeight) {
    TextSettings s;
    s.pixelSize = 20;
    const TextLayoutResult one = TextLayout::Layout("Ag", s);
    const TextLayoutResult three = TextLayout::Layout("Ag\nAg\nAg", s);
    EXPECT_NEAR(three.height - one.height, 2 * one.lineHeight, 0.01f);
    EXPECT_NEAR(three.lines[2].baseline - three.lines[0].baseline, -2 * one.lineHeight, 0.01f);
    s.lineSpacing = 1.5f;
    EXPECT_NEAR(TextLayout::Layout("Ag", s).lineHeight, one.lineHeight * 1.5f, 0.01f);
    s.lineSpacing = 1;
    s.pixelSize = 40;
    EXPECT_NEAR(TextLayout::Measure("Ag", s).x, 2 * one.width, 2.0f) << "width scales with size";
}

TEST(TextLayout, ColourMarkupColoursItsCharacters) {
    const TextLayoutResult r =
        TextLayout::Layout("a<color=green>b<color=#FF000080>c</color>d</color>e <b>f</b>", {});
    EXPECT_EQ(EncodeUtf8(r.text), "abcde <b>f</b>") << "other tags stay as written";
    ASSERT_EQ(r.colors.size(), 2u);
    EXPECT_EQ(r.colors[0], Color32(0, 128, 0, 255));
    EXPECT_EQ(r.colors[1], Color32(255, 0, 0, 128));
    std::vector<int> perGlyph;
    for (size_t i = 0; i < 5; ++i) perGlyph.push_back(r.glyphs[i].color);
    EXPECT_EQ(perGlyph, (std::vector<int>{-1, 0, 1, 0, -1}));
    for (const char* name : {"green", "orange", "lime", "red", "yellow", "white"}) {
        EXPECT_TRUE(RichText::NamedColor(name)) << name;
    }
    EXPECT_EQ(RichText::Parse("<color=nope>x</color>").text, U"<color=nope>x</color>");
}

TEST(TextLayout, CaretPositionsFollowTheGlyphs) {
    const TextLayoutResult r = TextLayout::Layout("ab\ncd", {});
    EXPECT_EQ(r.CaretPosition(0).x, 0.0f);
    EXPECT_GT(r.CaretPosition(1).x, 0.0f);
    int line = -1;
    EXPECT_GT(r.CaretPosition(4, &line).x, 0.0f);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(r.CharacterAt({r.CaretPosition(1).x + 0.5f, r.lines[0].baseline}), 1);
    EXPECT_EQ(r.CharacterAt({0.0f, r.lines[1].baseline}), 3);
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// Clusters of the glyphs in drawing order, left to right.
std::vector<int> DrawnClusters(const TextLayoutResult& r) {
    std::vector<int> out;
    for (const LayoutGlyph& g : r.glyphs) out.push_back(g.cluster);
    return out;
}

TEST(TextLayoutBidi, ArabicParagraphsReadRightToLeftKeepingNumbersAndLatinInOrder) {
    // "لديك 300 عملة": the paragraph reads right to left, so the last word is drawn
    // leftmost and the first word rightmost, while "300" stays 3-0-0 between them.
    const std::string text = "لديك 300 عملة";
    const TextLayoutResult r = TextLayout::Layout(text, {});
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_TRUE(r.lines[0].rightToLeft);
    const std::vector<int> drawn = DrawnClusters(r);
    const std::u32string chars = DecodeUtf8(text);
    const int firstDigit = static_cast<int>(chars.find(U'3'));
    // The first word (clusters 0..3) is at the right end.
    EXPECT_LT(drawn.back(), 4) << "the first Arabic word ends the line on the right";
    EXPECT_GT(drawn.front(), firstDigit + 2) << "the last Arabic word starts on the left";
    auto at = std::find(drawn.begin(), drawn.end(), firstDigit);
    ASSERT_NE(at, drawn.end());
    ASSERT_LT(at + 2, drawn.end());
    EXPECT_EQ(*(at + 1), firstDigit + 1);
    EXPECT_EQ(*(at + 2), firstDigit + 2);

    // A Latin name inside Arabic keeps its letters left to right.
    const TextLayoutResult named = TextLayout::Layout("العب Velmora الآن", {});
    const std::vector<int> n = DrawnClusters(named);
    auto v = std::find(n.begin(), n.end(), 5);  // "V"
    ASSERT_NE(v, n.end());
    for (int k = 1; k < 7; ++k) EXPECT_EQ(*(v + k), 5 + k);
    EXPECT_TRUE(named.lines[0].rightToLeft);

    // Latin paragraphs, and each line of a wrapped Arabic text, keep their own direction.
    EXPECT_FALSE(TextLayout::Layout("OK مرحبا", {}).lines[0].rightToLeft);
    TextSettings narrow;
    narrow.wrapWidth = 90;
    const TextLayoutResult wrapped = TextLayout::Layout("انتظر لحظة من فضلك...", narrow);
    ASSERT_GT(wrapped.lines.size(), 1u);
    for (const LayoutLine& line : wrapped.lines) EXPECT_TRUE(line.rightToLeft);
    // The dots typed at the end of the sentence are drawn at its left.
    EXPECT_EQ(static_cast<size_t>(wrapped.glyphs[wrapped.lines.back().firstGlyph].cluster),
              DecodeUtf8("انتظر لحظة من فضلك...").size() - 1);
}

}  // namespace
}  // namespace vel

#include "platform/ui/TextCase.hpp"

namespace vel {
namespace {

TEST(TextCase, CapitalsForEveryScript) {
    const std::pair<const char*, const char*> cases[] = {
        {"max", "MAX"},
        {"élodie", "ÉLODIE"},
        {"ольга", "ОЛЬГА"},
        {"straße", "STRASSE"},
        {"nguyễn thị ánh", "NGUYỄN THỊ ÁNH"},
        {"çağla", "ÇAĞLA"},
        {"محمد", "محمد"},
        {"さくら", "さくら"},
        {"지민", "지민"},
        {"李雷 lee", "李雷 LEE"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ToUpperText(in), out) << in;
}

}  // namespace
}  // namespace vel
