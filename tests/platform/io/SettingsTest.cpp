// The operator's TOML settings: keys read over the defaults, a broken file changes nothing.
#include "platform/io/Settings.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(Settings, TomlTextIsReadOverTheDefaultsAndABrokenOneChangesNothing) {
    Settings::Reset();
    Settings& s = Settings::Get();
    ASSERT_TRUE(s.LoadText("serverBase = \"http://127.0.0.1:8080/\"\ngameName = 12\n", "a.toml"));
    EXPECT_EQ(s.serverBase, "http://127.0.0.1:8080/");
    EXPECT_EQ(s.gameName, "Velmora Dash") << "a key of another type keeps its value";

    EXPECT_FALSE(s.LoadText("serverBase = \"http://elsewhere/\"\nraceAddress = ", "b.toml"));
    EXPECT_EQ(s.serverBase, "http://127.0.0.1:8080/");
    EXPECT_TRUE(s.raceAddress.empty());
    Settings::Reset();
}

// The file is plain ASCII: the TOML parser misbehaves on some other characters in broken
// text, so none reaches it; a string spells them as escapes.
TEST(Settings, OnlyAsciiReachesTheParser) {
    const char* refused[] = {
        "gameName = \"V\xc3\xa9lmora\"\n",
        "# caf\xc3\xa9\ngameName = \"x\"\n",
        "gameName = 12\xc9\xbd\n",
        "e = 0\x10\x10s[\"\"\"\"\"i\xef\xb9\xbf",
    };
    for (const char* text : refused) {
        Settings::Reset();
        EXPECT_FALSE(Settings::Get().LoadText(text, "c.toml")) << text;
        EXPECT_EQ(Settings::Get().gameName, "Velmora Dash");
    }
    Settings::Reset();
    ASSERT_TRUE(Settings::Get().LoadText("gameName = \"V\\u00e9lmora\"\n", "c.toml"));
    EXPECT_EQ(Settings::Get().gameName, "V\xc3\xa9lmora");
    Settings::Reset();
}

}  // namespace
}  // namespace vel
