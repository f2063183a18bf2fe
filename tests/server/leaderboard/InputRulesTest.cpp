// Cleaning and checking of player-supplied fields.
#include <gtest/gtest.h>

#include "server/leaderboard/InputRules.hpp"

namespace vel::leaderboard {
namespace {

TEST(InputRules, CleanTextKeepsLinesIntact) {
    EXPECT_EQ(cleanText("Ann;Lee\r\nX", 32), "Ann Lee  X");
    EXPECT_EQ(cleanText("  \t;\n ", 32), "");
    EXPECT_EQ(cleanText("Zoë 🏃 Run", 32), "Zoë 🏃 Run");
    // Cut by code points, never inside a character.
    EXPECT_EQ(cleanText("ééééé", 3), "ééé");
    EXPECT_EQ(cleanText("'; DROP TABLE scores;--", 64), "'  DROP TABLE scores --");
    // Not UTF-8: a lone continuation byte, an overlong '/', a surrogate, a cut sequence.
    for (const char* bad : {"a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
        EXPECT_FALSE(cleanText(bad, 32)) << bad;
    }
}

TEST(InputRules, Counts) {
    EXPECT_EQ(parseCount("0", 10), 0);
    EXPECT_EQ(parseCount("999999999", 1000000000), 999999999);
    for (const char* bad :
         {"", "-1", "+1", "1.5", "1e3", " 1", "1000000000", "0x10", "99999999999999999999"}) {
        EXPECT_FALSE(parseCount(bad, 1000000000)) << bad;
    }
}

TEST(InputRules, DevicesCountriesAvatars) {
    EXPECT_TRUE(isValidDevice("3f2a-9c_e.1:x"));
    EXPECT_FALSE(isValidDevice("Null"));
    EXPECT_FALSE(isValidDevice(""));
    EXPECT_FALSE(isValidDevice("a b"));
    EXPECT_FALSE(isValidDevice(std::string(129, 'a')));

    EXPECT_EQ(normalizeCountry("de"), "DE");
    EXPECT_EQ(normalizeCountry("Null"), "Null");
    EXPECT_EQ(normalizeCountry(""), "Null");
    EXPECT_FALSE(normalizeCountry("DEU"));
    EXPECT_FALSE(normalizeCountry("D1"));

    EXPECT_EQ(normalizeAvatar("https://cdn.example/a.png", 512), "https://cdn.example/a.png");
    EXPECT_EQ(normalizeAvatar("Null", 512), "Null");
    EXPECT_EQ(normalizeAvatar("javascript:alert(1)", 512), "Null");
    EXPECT_EQ(normalizeAvatar("https://x/a;b\nc", 512), "Null");
    EXPECT_EQ(normalizeAvatar("https://x/" + std::string(600, 'a'), 512), "Null");
}

TEST(InputRules, HtmlEscape) {
    EXPECT_EQ(htmlEscape("<b a=\"1\">&'</b>"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;&lt;/b&gt;");
}

}  // namespace
}  // namespace vel::leaderboard
