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

}  // namespace
}  // namespace vel
