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

// Characters outside ASCII are fine in strings and comments; elsewhere they are an error
// the parser must not even see.
TEST(Settings, CharactersOutsideAsciiOnlyInStringsAndComments) {
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {
        {"gameName = \"V\xc3\xa9lmora \\\"Dash\\\"\" # caf\xc3\xa9\n", true},
        {"gameName = 'V\xc3\xa9lmora'\n", true},
        {"gameName = \"\"\"V\xc3\xa9l\nmora\"\"\"\n", true},
        {"gameName = \'\'\'V\xc3\xa9l\\\nmora\'\'\'\n", true},
        {"gameName = 12\xc9\xbd\n", false},
        {"serverBase = \"x\"\nrate = 1979-05-27T02\xc9\xbd" "3:00Z\n", false},
        {"gameName = \"\"\"a\\\n   \xc3\xa9\"\"\"\n", false},
        {"k\xc3\xa9y = \"x\"\n", false},
        // A quote inside a bare value opens no string for the parser.
        {"gameName = 0\x10'\x10\xef\xbb\xb7'\n", false},
        {"list = [1, 'V\xc3\xa9l', {k = \"\xc3\xa9\"}]\n", true},
    };
    for (const Case& c : cases) {
        Settings::Reset();
        EXPECT_EQ(Settings::Get().LoadText(c.text, "c.toml"), c.taken) << c.text;
    }
    EXPECT_TRUE(Settings::Get().LoadText(cases[0].text, "c.toml"));
    EXPECT_EQ(Settings::Get().gameName, "V\xc3\xa9lmora \"Dash\"");
    Settings::Reset();
}

}  // namespace
}  // namespace vel
