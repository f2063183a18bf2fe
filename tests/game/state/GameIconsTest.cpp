// The drawn icons: each one a readable picture of its own, and the names the scene uses.
#include "game/state/GameIcons.hpp"
#include "game/state/IconPainter.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Sprite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// Reads the drawn icons pixel by pixel to judge whether they can be told apart and read, and
// checks IconPainter's edges, rotation and rims on small drawings. Draw turns an icon name into a
// Picture, a view of the sprite's pixels that the tests measure by alpha and colour. A Picture
// does not own its pixels: it relies on GameIcons keeping the icon after Draw lets go of its
// SpritePtr. The data walk gathers names from the JSON files and puts them through the same Draw.
struct Picture {
    std::string name;
    const std::vector<uint8_t>* rgba = nullptr;
    int size = 0;
    [[nodiscard]] const uint8_t* At(int x, int y) const {
        // Rows follow one another at four bytes a pixel, alpha last: in a picture 100 wide, (1, 2)
        // starts at byte (2 * 100 + 1) * 4 = 804. Both coordinates must lie within 0 to size - 1.
        return &(*rgba)[static_cast<size_t>(y * size + x) * 4];
    }
};

Picture Draw(const std::string& name) {
    SpritePtr s = GameIcons::Get(name);
    EXPECT_TRUE(s) << name;
    // An unknown name has already failed the check above; the empty Picture has a null rgba, so
    // callers must test it or the size before reading pixels.
    if (!s) return {};
    return {name, &s->texture->pixels(), s->texture->width()};
}

TEST(GameIcons, EveryIconIsASolidColourfulPictureOnAClearGround) {
    for (const std::string& name : GameIcons::Names()) {
        const Picture p = Draw(name);
        // Has to be fatal: a failed Draw gives size 0 and a null rgba, which the next line would
        // dereference.
        ASSERT_EQ(p.size, GameIcons::kPixels) << name;
        ASSERT_EQ(p.rgba->size(), static_cast<size_t>(p.size * p.size * 4)) << name;
        int covered = 0, colourful = 0;
        for (int y = 0; y < p.size; ++y) {
            for (int x = 0; x < p.size; ++x) {
                const uint8_t* c = p.At(x, y);
                // Less than half opaque counts as background, so soft edges add little to the
                // area.
                if (c[3] < 128) continue;
                ++covered;
                const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
                // The spread between the strongest and weakest channel is 0 for any grey; (200,
                // 120, 100) has 100 and counts as colourful.
                if (hi - lo > 90) ++colourful;
            }
        }
        const double area = static_cast<double>(p.size * p.size);
        EXPECT_EQ(p.At(0, 0)[3], 0) << name << ": the corner shows the page behind";
        EXPECT_GT(covered / area, 0.2) << name << ": too thin to read at 48 px";
        EXPECT_LT(covered / area, 0.95) << name << ": a square, not a shape";
        // The avatar is grey and the page controls white on purpose: they sit on coloured
        // buttons.
        static const std::set<std::string> plain = {"avatar", "pointer", "settings", "share",
                                                    "pause",  "play",    "home"};
        if (!plain.count(name)) {
            EXPECT_GT(colourful, covered / 4) << name << ": mostly grey";
        }
    }
}

TEST(GameIcons, NoTwoIconsLookAlike) {
    const auto& names = GameIcons::Names();
    for (size_t i = 0; i < names.size(); ++i) {
        const Picture a = Draw(names[i]);
        for (size_t j = i + 1; j < names.size(); ++j) {
            const Picture b = Draw(names[j]);
            double diff = 0.0;
            // Averages the byte differences, alpha included, onto a scale from 0 to 1: a quarter
            // of the bytes differing by 102 gives 0.1, enough to pass. The index runs over a's
            // bytes and is used on b too, so both pictures must be the same size.
            for (size_t k = 0; k < a.rgba->size(); ++k)
                diff += std::abs(static_cast<int>((*a.rgba)[k]) - static_cast<int>((*b.rgba)[k]));
            diff /= static_cast<double>(a.rgba->size()) * 255.0;
            EXPECT_GT(diff, 0.08) << names[i] << " and " << names[j];
        }
    }
}

// Every icon name the shipped data refers to: layout images ("icon") and the catalogs of
// the resource holder (item, bonus, booster, avatar and mission icons).
void CollectIconNames(const vel::Json& node, std::set<std::string>& names) {
    if (node.is_array()) {
        for (const auto& n : node) CollectIconNames(n, names);
        return;
    }
    // Ends the recursion at strings, numbers and other plain values.
    if (!node.is_object()) return;
    for (const auto& [key, value] : node.items()) {
        const bool single = key == "icon" || key == "iconHeadStart" || key == "iconScoreBooster" ||
                            key == "iconAvatarNull";
        if (single && value.is_string()) names.insert(value.get<std::string>());
        // Entries of these lists must be strings, as get throws on another type.
        if ((key == "listIconItem" || key == "listIconBonus") && value.is_array())
            for (const auto& v : value) names.insert(v.get<std::string>());
        if (value.is_object() || value.is_array()) CollectIconNames(value, names);
    }
}

TEST(GameIcons, EveryIconTheDataNamesIsAReadablePicture) {
    const std::filesystem::path data = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // Parsing without exceptions turns a malformed file into a discarded value, which is
        // skipped below.
        const vel::Json doc = vel::Json::parse(in, nullptr, false);
        if (!doc.is_discarded()) CollectIconNames(doc, names);
    }
    // The menu's and the run's controls wear drawn icons too.
    for (const char* control : {"settings", "share", "pause", "key", "coin", "mysteryBox"})
        EXPECT_TRUE(names.count(control)) << control << " is not on any page";
    // Without this an empty or misplaced data directory would let the loop below pass with nothing
    // checked.
    ASSERT_GT(names.size(), 20u) << "the walk found the catalogs";
    for (const std::string& name : names) {
        const Picture p = Draw(name);
        if (!p.rgba) continue;
        int covered = 0;
        for (int y = 0; y < p.size; ++y)
            for (int x = 0; x < p.size; ++x) covered += p.At(x, y)[3] >= 128 ? 1 : 0;
        EXPECT_GT(covered, p.size * p.size / 5) << name << " is all but empty";
    }
}

TEST(GameIcons, AnIconIsDrawnOnceAndUnknownNamesGiveNothing) {
    // Compares the pointers, so a second drawing with equal pixels would fail.
    EXPECT_EQ(GameIcons::Get("magnet"), GameIcons::Get("magnet"));
    EXPECT_EQ(GameIcons::Get("no-such-icon"), nullptr);
    EXPECT_EQ(GameIcons::Get("Magnet"), nullptr) << "names are exact";
}

TEST(IconPainter, EdgesAreSmoothAndRotationTurnsAboutTheCentre) {
    IconPainter p(100);  // one pixel per design unit
    // The top edge at 40.5 cuts through pixel row 40, which spans 40 to 41, so that row is half
    // covered.
    p.Box({20, 40.5f}, {80, 60}, 0, IconRgb(0xff0000), false);
    EXPECT_FLOAT_EQ(p.PixelAt(50, 50).a, 1.0f);
    EXPECT_FLOAT_EQ(p.PixelAt(50, 30).a, 0.0f);
    EXPECT_NEAR(p.PixelAt(50, 40).a, 0.5f, 1e-5f) << "a pixel the edge halves is half covered";

    IconPainter turned(100);
    // Set before the shape is drawn. A quarter turn about (50, 50) takes the bar from x 20-80, y
    // 40-60 to x 40-60, y 20-80, so (50, 25) is now inside and (25, 50) outside.
    turned.SetRotation(90.0f);
    turned.Box({20, 40}, {80, 60}, 0, IconRgb(0x00ff00), false);
    EXPECT_FLOAT_EQ(turned.PixelAt(50, 25).a, 1.0f) << "the bar now stands upright";
    EXPECT_FLOAT_EQ(turned.PixelAt(25, 50).a, 0.0f);

    // A rim goes round the shape in the outline colour.
    IconPainter rimmed(100);
    rimmed.SetOutline(4.0f, IconRgb(0x000000));
    rimmed.Circle({50, 50}, 20, IconRgb(0xffffff));
    // The centre of pixel (50, 27) is about 22.5 from the circle's centre: beyond the radius of 20
    // but within the 4 wide rim.
    const glm::vec4 rim = rimmed.PixelAt(50, 27), inside = rimmed.PixelAt(50, 50);
    EXPECT_FLOAT_EQ(rim.a, 1.0f);
    EXPECT_LT(rim.r, 0.01f);
    EXPECT_GT(inside.r, 0.99f);
}

}  // namespace
}  // namespace vel::test
