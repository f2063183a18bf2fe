// Cleaning and checking of player-supplied fields.
#include <gtest/gtest.h>

#include "server/leaderboard/InputRules.hpp"

namespace vel::leaderboard {
namespace {

// Checks the functions that clean or refuse what players send. The Clean and Normalize functions
// return the text to keep, the Parse and IsValid ones judge it as it stands, and an empty result
// means refusal.
TEST(InputRules, CleanTextKeepsLinesIntact) {
    // Semicolon, carriage return and line feed each become one space, hence the two spaces before
    // X. Ranking replies split fields at ";" and rows at line feeds, so neither may survive in a
    // name.
    EXPECT_EQ(CleanText("Ann;Lee\r\nX", 32), "Ann Lee  X");
    EXPECT_EQ(CleanText("  \t;\n ", 32), "");
    EXPECT_EQ(CleanText("Zoë 🏃 Run", 32), "Zoë 🏃 Run");
    // Cut by code points, never inside a character.
    EXPECT_EQ(CleanText("ééééé", 3), "ééé");
    EXPECT_EQ(CleanText("'; DROP TABLE scores;--", 64), "'  DROP TABLE scores --");
    // Not UTF-8: a lone continuation byte, an overlong '/', a surrogate, a cut sequence.
    for (const char* bad : {"a\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
        EXPECT_FALSE(CleanText(bad, 32)) << bad;
    }
}

TEST(InputRules, Counts) {
    EXPECT_EQ(ParseCount("0", 10), 0);
    // The limit itself is out of range: 999999999 passes and 1000000000 is refused below.
    EXPECT_EQ(ParseCount("999999999", 1000000000), 999999999);
    for (const char* bad :
         {"", "-1", "+1", "1.5", "1e3", " 1", "1000000000", "0x10", "99999999999999999999"}) {
        EXPECT_FALSE(ParseCount(bad, 1000000000)) << bad;
    }
}

TEST(InputRules, DevicesCountriesAvatars) {
    EXPECT_TRUE(IsValidDevice("3f2a-9c_e.1:x"));
    EXPECT_FALSE(IsValidDevice("Null"));
    EXPECT_FALSE(IsValidDevice(""));
    EXPECT_FALSE(IsValidDevice("a b"));
    EXPECT_FALSE(IsValidDevice(std::string(129, 'a')));

    EXPECT_EQ(NormalizeCountry("de"), "DE");
    EXPECT_EQ(NormalizeCountry("Null"), "Null");
    // No country is a valid answer and becomes "Null", while a malformed code is refused.
    EXPECT_EQ(NormalizeCountry(""), "Null");
    EXPECT_FALSE(NormalizeCountry("DEU"));
    EXPECT_FALSE(NormalizeCountry("D1"));

    EXPECT_EQ(NormalizeAvatar("https://cdn.example/a.png", 512), "https://cdn.example/a.png");
    EXPECT_EQ(NormalizeAvatar("Null", 512), "Null");
    // A bad avatar never fails the post; it is replaced by "Null".
    EXPECT_EQ(NormalizeAvatar("javascript:alert(1)", 512), "Null");
    EXPECT_EQ(NormalizeAvatar("https://x/a;b\nc", 512), "Null");
    EXPECT_EQ(NormalizeAvatar("https://x/" + std::string(600, 'a'), 512), "Null");
}

TEST(InputRules, HtmlEscape) {
    EXPECT_EQ(HtmlEscape("<b a=\"1\">&'</b>"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;&lt;/b&gt;");
}

}  // namespace
}  // namespace vel::leaderboard
