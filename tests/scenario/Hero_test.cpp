// The runner as the player meets it in the headless game: stock picked up on the track
// is kept, edge swipes end against the side walls, the camera tilts back after a flight
// and keeps the hero in the picture up in the balloon, quick swipes are not a double
// tap, and a crash stops the hero at the barrier's face.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace vel::test {
namespace {

const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
const std::string kToRun = kToMenu + "press TapToPlay\nuntil modules.statusGame == 2 10\n";

// Past the guided first run, with the welcome bonus already given.
const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};

std::string Repeat(const std::string& lines, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += lines;
    return s;
}

bool Shown(const vel::Json& dump, const std::string& name) {
    for (const auto& s : dump["shown"])
        if (s == name) return true;
    return false;
}

double HeroX(const vel::Json& dump) {
    return dump["hero"]["position"][0].get<double>();
}

TEST(Hero, StockPickedUpOnTheTrackIsStillThereAfterARelaunch) {
    TempDir prefs;
    auto player = kPlayer;
    player["SaveHeadStart"] = "0";
    SeedPrefs(prefs, player);
    // The bot runs until it has picked a head start off the track; the process then ends
    // in the middle of the run, with no game over to save anything.
    GameRun run = RunGame({"--seed", "2", "--autoplay"},
                          kToRun + "dump\nuntil modules.totalHeadStart > 0 300\nframes 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["modules"]["totalHeadStart"], 0);
    const vel::Json& picked = run.dumps[1]["modules"];
    EXPECT_EQ(picked["statusGame"], 2) << "still running: nothing was saved by a game over";

    GameRun next = RunGame({}, kToMenu + "dump\n", prefs.path());
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    const vel::Json& loaded = next.last()["modules"];
    for (const char* key : {"totalHeadStart", "totalKey", "totalSkis", "totalScoreBooster"})
        EXPECT_EQ(loaded[key], picked[key]) << key;
}

TEST(Hero, EdgeSwipesStumbleAgainstTheSideWallsAndASecondStumbleIsCaught) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // The chaser has dropped back after 5 s. Lane -1, then into the left wall; three quick
    // right swipes (each one buffered during the change before it) stop at lane +1; then
    // into the right wall within 5 s of the first stumble.
    const std::string watch = Repeat("frames 1\ndump\n", 24);
    GameRun run =
        RunGame({"--seed", "1"},
                kToRun + "wait 5.2\ndump\nswipe left\nwait 0.3\nswipe left\n" + watch +
                    "wait 0.3\ndump\nswipe right\nswipe right\nswipe right\nwait 0.5\ndump\n"
                    "swipe right\n" +
                    watch + "wait 3.5\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 1u + 24u + 1u + 1u + 24u + 1u);
    for (const vel::Json& d : run.dumps) {
        SCOPED_TRACE(testing::Message() << "t = " << d["t"]);
        const int laneOld = d["hero"]["numberLaneOld"], laneNew = d["hero"]["numberLaneNew"];
        EXPECT_LE(std::abs(laneOld), 1);
        EXPECT_LE(std::abs(laneNew), 1);
        EXPECT_LE(std::fabs(HeroX(d)), 7.5) << "the wall stands between lane 1 and the lamps";
        EXPECT_NEAR(d["hero"]["position"][1].get<double>(), 0.0, 0.05) << "on the road";
    }
    EXPECT_EQ(run.dumps[0]["modules"]["distanceEnemy"], 2);
    double leftMost = 0.0;
    for (size_t i = 1; i <= 24; ++i) leftMost = std::min(leftMost, HeroX(run.dumps[i]));
    EXPECT_LT(leftMost, -6.0) << "the hero went toward the wall before it bounced";

    const vel::Json& afterLeft = run.dumps[25];
    EXPECT_EQ(afterLeft["modules"]["statusGame"], 2) << "one stumble: the run goes on";
    EXPECT_EQ(afterLeft["modules"]["distanceEnemy"], 1) << "the chaser closes in";
    EXPECT_NEAR(HeroX(afterLeft), -5.0, 1e-3) << "bounced back to lane -1";
    const vel::Json& inRight = run.dumps[26];
    EXPECT_EQ(inRight["hero"]["numberLaneOld"], 1) << "a buffered swipe never goes into a wall";
    EXPECT_NEAR(HeroX(inRight), 5.0, 1e-3);
    EXPECT_EQ(inRight["modules"]["distanceEnemy"], 1) << "and so no second stumble";

    // The second stumble so soon: the chaser catches the hero, a crash like any other.
    const vel::Json& caught = run.last();
    EXPECT_EQ(caught["modules"]["statusGame"], 5);
    EXPECT_EQ(caught["hero"]["statusHero"], 9);
    EXPECT_NEAR(HeroX(caught), 5.0, 1e-3);
    EXPECT_TRUE(Shown(caught, "SaveMeBox")) << "the continue is offered";
    EXPECT_EQ(caught["modules"]["showScorePlay"], false) << "no game over before the offer";
}

TEST(Hero, CameraTiltsBackToItsPitchWhenAFlightEnds) {
    TempDir prefs;
    auto player = kPlayer;
    player["SaveHeadStart"] = "1";
    SeedPrefs(prefs, player);
    // A head start is a cable ride: up to flight height, along, and down again.
    GameRun run = RunGame({"--seed", "1"},
                          kToRun +
                              "wait 0.5\ndump\npress ButtonHeadStart\nwait 2\ndump\n"
                              "until hero.power.useCable == false 30\nwait 1.5\ndump\n"
                              "wait 3\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    const double normal = run.dumps[0]["camera"]["normalPitch"].get<double>();
    EXPECT_GT(normal, 5.0);
    EXPECT_NEAR(run.dumps[0]["camera"]["pitch"].get<double>(), normal, 0.1);
    const vel::Json& flying = run.dumps[1];
    ASSERT_TRUE(flying["hero"]["power"]["useCable"].get<bool>());
    EXPECT_LT(flying["camera"]["pitch"].get<double>(), normal - 5.0) << "level for the flight";
    for (size_t i = 2; i < 4; ++i) {
        const vel::Json& d = run.dumps[i];
        SCOPED_TRACE(testing::Message() << "t = " << d["t"]);
        EXPECT_EQ(d["modules"]["statusGame"], 2);
        EXPECT_NEAR(d["hero"]["position"][1].get<double>(), 0.0, 0.05) << "landed";
        EXPECT_NEAR(d["camera"]["pitch"].get<double>(), normal, 0.1) << "tilted back";
        EXPECT_NEAR(d["camera"]["deltaAngle"][0].get<double>(), normal, 1e-3);
    }
}

TEST(Hero, BalloonRideKeepsTheHeroInThePictureAndEndsAtTheNormalPitch) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // The bot runs, going for balloons, until one takes the hero up (seed 12 brings one
    // early); the ride is watched twice a second until the run is back on the road.
    GameRun run =
        RunGame({"--seed", "12", "--autoplay-seek", "balloon"},
                kToRun + "until modules.statusGame == 4 300\n" + Repeat("wait 0.25\ndump\n", 52),
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    double highest = 0.0;
    int inRide = 0;
    for (const vel::Json& d : run.dumps) {
        SCOPED_TRACE(testing::Message() << "t = " << d["t"]);
        const vel::Json& cam = d["camera"];
        ASSERT_TRUE(cam["heroOnScreen"].is_array()) << "the hero is in front of the camera";
        const double x = cam["heroOnScreen"][0], y = cam["heroOnScreen"][1];
        EXPECT_GT(x, 0.1);
        EXPECT_LT(x, 0.9);
        EXPECT_GT(y, 0.15) << "the hero stays in the picture";
        EXPECT_LT(y, 0.85);
        highest = std::max(highest, d["hero"]["position"][1].get<double>());
        if (d["modules"]["statusGame"] == 4) ++inRide;
    }
    EXPECT_GT(highest, 30.0) << "the balloon went up";
    EXPECT_GT(inRide, 20) << "the dumps watched the ride";
    const vel::Json& back = run.last();
    EXPECT_EQ(back["modules"]["statusGame"], 2) << "the ride is over";
    EXPECT_NEAR(back["camera"]["pitch"].get<double>(), back["camera"]["normalPitch"], 0.1);
}

TEST(Hero, TwoQuickSwipesAreNotADoubleTapButTwoTapsAre) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run = RunGame({"--seed", "1"},
                          kToRun +
                              "wait 1\ndump\nswipe left\nframes 4\nswipe right\nwait 0.5\n"
                              "dump\ndoubletap\nwait 0.3\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const int boards = run.dumps[0]["modules"]["totalSkis"];
    ASSERT_GE(boards, 1);
    const vel::Json& swiped = run.dumps[1];
    EXPECT_FALSE(swiped["hero"]["power"]["useSkis"].get<bool>());
    EXPECT_EQ(swiped["modules"]["totalSkis"], boards) << "no board spent";
    EXPECT_EQ(swiped["hero"]["numberLaneOld"], 0) << "both swipes moved the hero";
    const vel::Json& tapped = run.dumps[2];
    EXPECT_TRUE(tapped["hero"]["power"]["useSkis"].get<bool>());
    EXPECT_EQ(tapped["modules"]["totalSkis"], boards - 1);
}

TEST(Hero, CrashStopsTheHeroAtTheBarriersFace) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // The runner keeps to the middle lane until a barrier stops it; every frame of the
    // fall is watched.
    GameRun run = RunGame(
        {"--seed", "1"},
        kToRun + "until modules.statusGame == 5 60\ndump\n" + Repeat("frames 1\ndump\n", 40),
        prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 41u);
    for (const vel::Json& d : run.dumps) {
        SCOPED_TRACE(testing::Message() << "t = " << d["t"]);
        ASSERT_TRUE(d["hero"]["crashFaceZ"].is_number()) << "a barrier ended the run";
        EXPECT_LE(d["hero"]["reachZ"].get<double>(), d["hero"]["crashFaceZ"].get<double>())
            << "no part of the hero is inside the barrier";
    }
    const double face = run.dumps[0]["hero"]["crashFaceZ"].get<double>();
    EXPECT_LT(face, 1.5) << "the hero stopped at the barrier, not short of it";
}

}  // namespace
}  // namespace vel::test
