// The track in the headless game with the shipped data: a flight collects the airborne
// coin line, the worn magnet pulls coins from the next lane, the golden gate leads the bot
// into the bonus road and back, and a new run does not start in front of the last crash.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace vel::test {
namespace {

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};
const std::string kToRun =
    "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 10\n";
// The shipped track's flight height (data/track/scenes.json).
constexpr double kFlight = 20.0;

int Coins(const vel::Json& dump) {
    return dump["modules"]["coinPlayer"].get<int>();
}
double HeroY(const vel::Json& dump) {
    return dump["hero"]["position"][1].get<double>();
}
bool Wears(const vel::Json& dump, const std::string& model) {
    const auto& worn = dump["worn"];
    return std::find(worn.begin(), worn.end(), model) != worn.end();
}
// Barriers standing on the lanes (not the side walls) between `from` and `to` ahead.
int LaneBarriers(const vel::Json& dump, double from, double to) {
    int n = 0;
    for (const auto& b : dump["near"]["barriers"]) {
        const double x = b["position"][0].get<double>(), z = b["position"][2].get<double>();
        if (std::abs(x) <= 5.5 && z >= from && z <= to) ++n;
    }
    return n;
}

TEST(Track, HeadStartRideCollectsTheAirborneCoinLine) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // No steering: the hero rides in the middle lane, where the first line is laid.
    GameRun run = RunGame({"--seed", "1"},
                          kToRun +
                              "until modules.allowUseHoverbike == true 10\ndump\n"
                              "press ButtonHeadStart\nwait 4\ndump\n"
                              "until modules.useCable == false 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& riding = run.dumps[1];
    ASSERT_TRUE(riding["modules"]["useCable"].get<bool>()) << "the head start is a cable ride";
    EXPECT_TRUE(Wears(riding, "Cable"));
    EXPECT_NEAR(HeroY(riding), kFlight, 0.01) << "held at the flight height";
    int airborne = 0;
    for (const auto& item : riding["near"]["items"]) {
        if (item["position"][1].get<double>() < 10.0) continue;
        ++airborne;
        EXPECT_NEAR(item["position"][1].get<double>(), HeroY(riding), 0.01)
            << "the line is laid where the hero flies: " << item.dump();
    }
    EXPECT_GE(airborne, 5);
    EXPECT_GE(Coins(run.dumps[2]) - Coins(run.dumps[0]), 15) << "the ride took the middle line";
}

TEST(Track, WornMagnetPullsCoinsFromTheNextLane) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // With this seed the magnet stands in the right lane of the fourth piece of track.
    GameRun run = RunGame({"--seed", "9"},
                          kToRun +
                              "swipe right\nuntil modules.useMagnet == true 12\ndump\n"
                              "wait 3\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    const vel::Json& taken = run.dumps[0];
    EXPECT_TRUE(Wears(taken, "Magnet")) << taken["worn"].dump();
    const vel::Json& later = run.dumps[1];
    EXPECT_NEAR(later["hero"]["position"][0].get<double>(), 5.0, 0.01) << "still in the right lane";
    const int fromSide = later["magnet"]["takenFromSide"].get<int>();
    EXPECT_GE(fromSide, 5) << "coins of the middle lane were pulled over: "
                           << later["magnet"].dump();
    EXPECT_GE(Coins(later) - Coins(taken), later["magnet"]["taken"].get<int>())
        << "every pulled coin is counted once";
}

TEST(Track, AutoplayRunsThroughTheGoldenGateIntoTheBonusRoadAndBack) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // The gate ends each lap of a city and stands there 35 times in 100; with this seed it
    // stands at the end of the first lap (about a minute of play).
    GameRun run = RunGame({"--seed", "4", "--autoplay"},
                          kToRun +
                              "until modules.useBonus == true 90\ndump\n"
                              "until track.scene == 3 10\ndump\n"
                              "until modules.useBonus == false && modules.statusGame == 2 60\n"
                              "dump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_LT(run.dumps[0]["t"].get<double>(), 90.0);
    EXPECT_EQ(run.dumps[0]["modules"]["statusGame"], 6) << "the jump into the bonus road";
    EXPECT_EQ(run.dumps[1]["track"]["scene"], 3) << "the bonus scene runs";
    const vel::Json& back = run.dumps[2];
    const int scene = back["track"]["scene"].get<int>();
    EXPECT_TRUE(scene >= 0 && scene <= 2) << "back in a city: scene " << scene;
    EXPECT_GT(Coins(back), Coins(run.dumps[1])) << "the bonus road's coins were taken";
}

TEST(Track, PlayAgainDoesNotStartInFrontOfTheLastCrash) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // No steering: the middle lane ends the first run; "play again" replays its pieces.
    GameRun run =
        RunGame({"--seed", "2"},
                kToRun +
                    "until modules.statusGame == 5 120\ndump\nwait 1.1\n"
                    "press PanelOutside\nframes 5\npress ContainHighScore\nframes 30\n"
                    "press RateBox/ButtonClose\nframes 30\npress BtnCollect\nframes 5\n"
                    "press ButtonPlayAgain\nuntil modules.statusGame == 2 10\ndump\nwait 3\ndump\n"
                    "wait 1.5\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    const vel::Json& crash = run.dumps[0];
    ASSERT_GE(LaneBarriers(crash, -1.0, 15.0), 1) << "a barrier ended the first run";
    const vel::Json& next = run.dumps[1];
    const auto& codes = next["track"]["shown"];
    EXPECT_EQ(codes[1]["code"], crash["track"]["shown"][1]["code"]) << "the pieces replay";
    EXPECT_EQ(LaneBarriers(next, -1.0, 60.0), 0) << next["near"]["barriers"].dump();
    EXPECT_EQ(run.dumps[2]["modules"]["statusGame"], 2) << "no crash at the start";
    EXPECT_GE(LaneBarriers(run.dumps[3], 0.0, 60.0), 1) << "barriers return after the start";
}

}  // namespace
}  // namespace vel::test
