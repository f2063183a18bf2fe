// The bot going for pickups in the headless game with the shipped track: on the same seed,
// the seeking bot takes the magnet that the plain bot runs past, and still has its run.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vel::test {
namespace {

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};
const std::string kToRun =
    "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 10\n";

// With this seed a magnet comes up in a lane the plain bot does not take, early in the run.
GameRun RunFor(const std::string& bot) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    std::vector<std::string> args = {"--seed", "9"};
    if (bot == "plain")
        args.push_back("--autoplay");
    else
        args.insert(args.end(), {"--autoplay-seek", bot});
    return RunGame(args, kToRun + "until modules.useMagnet 40\ndump\n", prefs.path());
}

}  // namespace

TEST(AutoplaySeek, TakesTheMagnetThePlainBotPasses) {
    const GameRun plain = RunFor("plain");
    ASSERT_EQ(plain.exitCode, 3) << "the plain bot took a magnet: pick a seed where it does not";
    ASSERT_FALSE(plain.dumps.empty());
    EXPECT_FALSE(plain.last()["modules"]["useMagnet"].get<bool>());

    for (const std::string kinds : {"magnet", "power"}) {
        SCOPED_TRACE(kinds);
        const GameRun seek = RunFor(kinds);
        ASSERT_EQ(seek.exitCode, 0) << seek.stderrText;
        ASSERT_EQ(seek.dumps.size(), 1u);
        EXPECT_TRUE(seek.last()["modules"]["useMagnet"].get<bool>());
        EXPECT_EQ(seek.last()["modules"]["statusGame"], 2) << "still running";
    }
}

TEST(AutoplaySeek, UnknownPickupNamesAreRefused) {
    TempDir prefs;
    for (const std::string kinds : {"coin", "Magnet", "magnet,", "magnet,,shoes", ","}) {
        SCOPED_TRACE(kinds);
        const GameRun run = RunGame({"--autoplay-seek", kinds}, "", prefs.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.stderrText.find("--autoplay-seek"), std::string::npos) << run.stderrText;
    }
}

}  // namespace vel::test
