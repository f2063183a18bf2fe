// The run controller in the headless game: tap to play, the start animation, pause and
// resume, the booster buttons, the return to the menu and the guided first run.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vel::test {
namespace {

// Reaches the menu of the play scene (the page's first start has run).
const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
const std::string kToRun = kToMenu + "press TapToPlay\nuntil modules.statusGame == 2 10\n";

bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(Run, TapToPlayRunsTheStartAnimationThenPlays) {
    TempDir prefs;
    GameRun run = RunGame({},
                          kToMenu +
                              "dump\npress TapToPlay\ndump\nuntil modules.statusGame == 1 5\n"
                              "dump\nuntil modules.statusGame == 2 10\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    const vel::Json& menu = run.dumps[0];
    EXPECT_EQ(menu["modules"]["statusGame"], 0);
    EXPECT_TRUE(Shown(menu, "MenuUI"));
    EXPECT_FALSE(Shown(menu, "PlayUI"));
    // The tap hides the menu; the run is still "menu" while the camera swings round.
    EXPECT_EQ(run.dumps[1]["modules"]["statusGame"], 0);
    EXPECT_FALSE(Shown(run.dumps[1], "MenuUI"));
    // The animation's end starts the walk into place, which lasts the hero's clip.
    const double tStart = run.dumps[2]["t"].get<double>();
    const double tPlay = run.dumps[3]["t"].get<double>();
    EXPECT_GE(tStart - run.dumps[1]["t"].get<double>(), 0.9);
    EXPECT_NEAR(tPlay - tStart, 1.2, 0.1);
    const vel::Json& play = run.dumps[3];
    EXPECT_TRUE(Shown(play, "PlayUI"));
    ASSERT_TRUE(play["hero"].is_object());
    EXPECT_NEAR(play["hero"]["position"][2].get<double>(), 0.0, 1e-3)
        << "the hero is back in place";
}

TEST(Run, PauseStopsTimeAndTheBackKeyResumesAfterTheCountdown) {
    TempDir prefs;
    GameRun run = RunGame({},
                          kToRun +
                              "wait 0.5\ndump\npress ButtonPause\nframes 30\ndump\n"
                              "key back\nframes 150\ndump\nkey back\nframes 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    const vel::Json& paused = run.dumps[1];
    EXPECT_EQ(paused["modules"]["statusGame"], 2) << "pause keeps the run in play";
    EXPECT_TRUE(Shown(paused, "PauseOverlay"));
    EXPECT_NEAR(paused["t"].get<double>(), run.dumps[0]["t"].get<double>(), 0.02)
        << "game time stood still";
    const vel::Json& resumed = run.dumps[2];
    EXPECT_FALSE(Shown(resumed, "PauseOverlay"));
    EXPECT_GT(resumed["t"].get<double>() - paused["t"].get<double>(), 0.4);
    // The back key during a run pauses as the button does.
    EXPECT_TRUE(Shown(run.dumps[3], "PauseOverlay"));
}

TEST(Run, GuidedFirstRunAdvancesOnlyWithTheAskedSwipe) {
    TempDir prefs;
    // Each step waits for the lane change or jump before the next swipe; a wrong swipe
    // (up at step 0) leaves the step where it is.
    GameRun run = RunGame({},
                          kToRun +
                              "dump\nswipe up\nwait 1.5\ndump\n"
                              "swipe left\nwait 0.8\ndump\nswipe right\nwait 0.8\ndump\n"
                              "swipe up\nwait 2\ndump\nswipe down\nwait 1.5\ndump\n"
                              "doubletap\nwait 0.5\ndump\n"
                              "press ButtonHeadStart\nwait 1.5\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 8u);
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(run.dumps[i]["modules"]["stepGuide"], expected[i]) << "dump " << i;
    EXPECT_TRUE(Shown(run.dumps[0], "GuidePanel"));
    EXPECT_EQ(run.dumps[0]["modules"]["distanceEnemy"], 2) << "the chaser waits close by";
    EXPECT_FALSE(run.dumps[0]["modules"]["allowUseHoverbike"].get<bool>());
    EXPECT_TRUE(run.dumps[6]["modules"]["allowUseHoverbike"].get<bool>())
        << "the last step unlocks it";
    const vel::Json& done = run.dumps[7];
    EXPECT_EQ(done["modules"]["gameGuide"], "NO");
    EXPECT_EQ(done["modules"]["totalHeadStart"], 2) << "the head start was used";
    EXPECT_FALSE(Shown(done, "GuidePanel")) << "the guide closes a second after its end";

    // The finished guide is stored: the next launch plays an ordinary run.
    GameRun next = RunGame({}, kToRun + "dump\n", prefs.path());
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_EQ(next.last()["modules"]["gameGuide"], "NO");
    EXPECT_FALSE(Shown(next.last(), "GuidePanel"));
    EXPECT_EQ(next.last()["modules"]["distanceEnemy"], 1);
}

}  // namespace
}  // namespace vel::test
