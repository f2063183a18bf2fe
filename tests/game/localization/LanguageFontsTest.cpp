// The shipped fonts cover every glyph of every language's texts, and the flags are drawn.
#include "game/localization/AllLanguages.hpp"
#include "game/localization/LanguageFlags.hpp"
#include "game/state/Modules.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/FontLibrary.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Sprite.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

// Checks what is needed to draw the languages: that the fonts named in the loading scene hold the
// characters of the texts, and that the flags come out in the right colours. For the fonts, the
// scene gives one font name per language, the texts come from AllLanguages, and FontLibrary
// chooses a face that must then cover each character. For the flags, a JSON file of shapes is
// drawn and single pixels are read back. Both sides are matched by language number, so fonts,
// texts and flags must keep the same order.
const std::filesystem::path kData = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";

// The fonts the resource holder of the loading scene hands to the table.
std::vector<std::string> SceneFonts(const char* key) {
    std::ifstream in(kData / "scenes" / "loading.json");
    const vel::Json scene = vel::Json::parse(in);
    // An object without components counts as having an empty list, and a component without a type
    // never matches, so neither stops the search.
    for (const auto& object : scene["objects"])
        for (const auto& c : object.value("components", vel::Json::array()))
            if (c.value("type", "") == "ListResourcesGame")
                return c[key].get<std::vector<std::string>>();
    // Without the component the list is empty, and the caller's check for eleven fonts then fails
    // instead of looping over nothing.
    return {};
}

TEST(LanguageFonts, EveryGlyphOfEveryLanguageIsInItsFonts) {
    AllLanguages::Reset();
    ASSERT_TRUE(AllLanguages::Load());
    // Both font lists must cover all the texts, so the whole walk is done once for each.
    for (const char* key : {"listFontLangA", "listFontLangB"}) {
        const auto fonts = SceneFonts(key);
        ASSERT_EQ(fonts.size(), 11u) << key;
        for (int l = 0; l < AllLanguages::kLanguageCount; ++l) {
            auto texts = AllLanguages::TextsOf(l);
            // The language's own name is added, so that Русский, for one, is checked against the
            // Russian font too.
            texts.emplace_back("listLanguage", AllLanguages::listLanguage[static_cast<size_t>(l)]);
            for (const auto& [name, text] : texts) {
                // The markup is parsed away first: of a text with a colour tag only the words
                // inside are drawn, so only they need glyphs.
                const std::u32string chars = vel::RichText::Parse(text, true).text;
                vel::FontLibrary& lib = vel::FontLibrary::Get();
                // The face is chosen once for the whole text, with all its characters given, and
                // that single face must then hold each of them.
                const vel::FontFace* face = lib.Choose(fonts[static_cast<size_t>(l)], false, chars);
                ASSERT_NE(face, nullptr) << fonts[static_cast<size_t>(l)];
                for (char32_t c : chars) {
                    // A line break moves to the next line and needs no glyph.
                    if (c == U'\n') continue;
                    EXPECT_TRUE(lib.Covers(*face, c))
                        << key << " " << l << " " << name << ": U+" << std::hex
                        << static_cast<unsigned>(c) << " not in " << face->family;
                }
            }
        }
    }
    // The table is static, so it is emptied for the tests that run after this one.
    AllLanguages::Reset();
}

TEST(LanguageFlags, ElevenFlagsDrawnFromTheirShapes) {
    std::string error;
    // The error text is filled through the reference; it must be empty after a good drawing.
    const auto flags = LanguageFlags::Draw(kData / "localization" / "flags.json", error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(flags.size(), 11u);
    // Pixels are stored row by row with four bytes each, so the index is (y * width + x) * 4; the
    // fourth byte, alpha, is left out of the comparison.
    auto pixel = [](const SpritePtr& s, int x, int y) {
        const auto& p = s->texture->pixels();
        const size_t at = static_cast<size_t>((y * s->texture->width() + x) * 4);
        return std::array<int, 3>{p[at], p[at + 1], p[at + 2]};
    };
    // Japan: a red disc in the middle of white; France: blue, white, red from the left.
    EXPECT_EQ(pixel(flags[7], 24, 16), (std::array<int, 3>{0xbc, 0x00, 0x2d}));
    EXPECT_EQ(pixel(flags[7], 1, 1), (std::array<int, 3>{255, 255, 255}));
    // The stripes are read near the left and right edges, so a mirrored flag would fail.
    EXPECT_EQ(pixel(flags[2], 2, 16), (std::array<int, 3>{0x00, 0x55, 0xa4}));
    EXPECT_EQ(pixel(flags[2], 45, 16), (std::array<int, 3>{0xef, 0x41, 0x35}));
    // Vietnam: the star's centre is yellow, its corners' gaps are red.
    EXPECT_EQ(pixel(flags[10], 24, 16), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(flags[10], 24, 2), (std::array<int, 3>{0xda, 0x25, 0x1d}));

    const auto bad = std::filesystem::temp_directory_path() / "vd-flags-bad.json";
    // The colour has five digits instead of six, so the whole file must be refused.
    std::ofstream(bad) << R"({"flags": [{"colors": ["#12345"]}]})";
    EXPECT_TRUE(LanguageFlags::Draw(bad, error).empty());
    // The message has to name the place of the fault: first flag, first colour, both counted from
    // 0.
    EXPECT_NE(error.find("/flags/0/colors/0"), std::string::npos) << error;
    std::filesystem::remove(bad);
}

}  // namespace
}  // namespace vel::test
