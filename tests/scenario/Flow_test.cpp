// The end of a run in the headless game: the continue offer and its doubling key price,
// the welcome bonus, the new-high-score and results pages, and the pause dialog with its
// resume countdown.
#include "scenario/GameProcess.hpp"

#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/PrefsStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace vel::test {
namespace {

// Plays whole runs of the headless game from scripts with fixed seeds, then checks the JSON state
// the scripts dumped. Each test seeds a temporary prefs directory, joins the shared script pieces
// with its own presses and waits, and hands the result to RunGame. The dumps come back in script
// order and are read by index, so adding or moving a "dump" shifts the indexes after it. The exit
// code and the number of dumps are asserted before any indexing. Prefs outlive the game process,
// which lets a test read them afterwards or start a second game on them.
const std::string kToRun =
    "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 10\n";
// The runner keeps to the middle lane until something stops it.
const std::string kToCrash = "until modules.statusGame == 5 120\nwait 1.1\n";

// An exact match against the names in the dump's "shown" list; a name that is absent counts as
// hidden, so a misspelt one would make an EXPECT_FALSE pass.
bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

// SaveBonusWinFirst at "1" keeps the welcome bonus from coming up at game over; the test of that
// bonus seeds its own prefs without it. Tests that need other values change a copy.
const std::map<std::string, std::string> kPlayer = {
    {"SaveGameGuide", "NO"}, {"SaveKey", "20"}, {"SaveBonusWinFirst", "1"}};

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

// The five dumps are the first offer, two frames after the first continue, a second later, the
// second offer, and two frames after the second continue. kToCrash can be used twice because a
// continue puts statusGame back to 2, so the second wait for 5 really waits for a new crash.
TEST(Flow, ContinueForKeysDoublesThePriceEachTime) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run =
        RunGame({"--seed", "1"},
                kToRun + kToCrash + "dump\npress ButtonSaveMe\nframes 2\ndump\nwait 1\ndump\n" +
                    kToCrash + "dump\npress ButtonSaveMe\nframes 2\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 5u);
    const vel::Json& offer = run.dumps[0];
    EXPECT_EQ(offer["modules"]["statusGame"], 5);
    EXPECT_TRUE(Shown(offer, "SaveMeBox"));
    // Keys found on the way (a bonus chest, say) count too: the price is what is taken.
    const int keys = offer["modules"]["totalKey"];
    EXPECT_GE(keys, 20);
    const vel::Json& first = run.dumps[1];
    EXPECT_EQ(first["modules"]["statusGame"], 2) << "the run goes on";
    EXPECT_EQ(first["modules"]["totalKey"], keys - 1) << "the first continue costs one key";
    EXPECT_EQ(first["modules"]["timeSaveMe"], 1);
    // Checked a second after the press and not in the dump at two frames, since the box needs time
    // to animate away.
    EXPECT_FALSE(Shown(run.dumps[2], "SaveMeBox")) << "the offer closed with its animation";
    EXPECT_EQ(run.dumps[2]["modules"]["statusGame"], 2) << "no crash right after the clearing";
    const vel::Json& second = run.dumps[4];
    // Measured from the second offer, not from the first continue, because keys may be picked up
    // in between. With none found, 20 keys become 19 and then 17.
    EXPECT_EQ(second["modules"]["totalKey"], run.dumps[3]["modules"]["totalKey"].get<int>() - 2)
        << "the second continue costs two";
    EXPECT_EQ(second["modules"]["timeSaveMe"], 2);
    EXPECT_EQ(ReadPrefs(prefs.path()).count("SaveKey"), 1u);
}

// With no keys even the first price of one can't be paid, so the press swaps the offer for the
// dialog.
TEST(Flow, TooFewKeysOpenTheNotEnoughKeysDialogWhichEndsTheRun) {
    TempDir prefs;
    auto player = kPlayer;
    player["SaveKey"] = "0";
    SeedPrefs(prefs, player);
    GameRun run = RunGame({"--seed", "13"},
                          kToRun + kToCrash + "press ButtonSaveMe\nframes 2\ndump\nwait 5\ndump\n" +
                              "press ButtonCancel\nframes 30\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_TRUE(Shown(run.dumps[0], "NotEnoughKeyBox"));
    EXPECT_FALSE(Shown(run.dumps[0], "SaveMeBox"));
    EXPECT_EQ(run.dumps[0]["modules"]["totalKey"], 0);
    // Five seconds go by without a press. The continue offer itself gives way in less: the first
    // game-over test waits only four.
    EXPECT_TRUE(Shown(run.dumps[1], "NotEnoughKeyBox")) << "the dialog waits for the player";
    EXPECT_EQ(run.dumps[1]["modules"]["showScorePlay"], false) << "no game over yet";
    const vel::Json& over = run.dumps[2];
    EXPECT_FALSE(Shown(over, "NotEnoughKeyBox"));
    EXPECT_FALSE(Shown(over, "ContainMainGame"));
    // Either page will do, as which one opens depends on whether the run beat the best score.
    EXPECT_TRUE(Shown(over, "ContainHighScore") || Shown(over, "ContainAchievement"));
}

// A first installation: the offer runs out, the welcome bonus pays, then the new best
// score leads through its page to the results, which ask once for a rating.
TEST(Flow, FirstGameOverGivesTheWelcomeBonusThenHighScoreThenResults) {
    TempDir prefs;
    // Without SaveBonusWinFirst this player still has the welcome bonus to come.
    SeedPrefs(prefs, {{"SaveGameGuide", "NO"}, {"SaveKey", "20"}});
    GameRun run =
        RunGame({"--seed", "7"},
                kToRun + kToCrash + "dump\nwait 4\ndump\npress ButtonCloseBox\nframes 30\ndump\n" +
                    "wait 2\ndump\n"
                    "press ContainHighScore\nframes 30\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 5u);
    const vel::Json& crash = run.dumps[0]["modules"];
    const int coins = crash["coinPlayer"].get<int>();
    const double score = crash["scorePlayer"].get<double>();
    // A precondition for the rest: a lower score would skip the high-score page, and the later
    // checks would fail for that reason alone.
    ASSERT_GT(score, 100.0) << "the run must beat the starting best score";
    const vel::Json& bonus = run.dumps[1];
    EXPECT_TRUE(Shown(bonus, "BonusFirstBox"));
    EXPECT_FALSE(Shown(bonus, "SaveMeBox"));
    // The prefs hold no coins, so the wallet is exactly the bonus here. A run with 37 coins would
    // show 5000 now and 5037 once the bonus box is closed.
    EXPECT_EQ(bonus["modules"]["totalCoin"], 5000) << "the run's coins wait for game over";
    EXPECT_EQ(bonus["modules"]["bonusFirst"], 1);
    const auto& boards = bonus["modules"]["listSkisUnlock"];
    EXPECT_NE(std::find(boards.begin(), boards.end(), "002"), boards.end());
    const vel::Json& high = run.dumps[2];
    EXPECT_FALSE(Shown(high, "BonusFirstBox"));
    EXPECT_TRUE(Shown(high, "ContainHighScore"));
    EXPECT_FALSE(Shown(high, "ContainAchievement"));
    EXPECT_EQ(high["modules"]["totalCoin"], 5000 + coins);
    EXPECT_NEAR(high["modules"]["totalScore"].get<double>(), score, 1.0);
    EXPECT_TRUE(Shown(run.dumps[3], "ContainHighScore")) << "the page waits for a tap";
    const vel::Json& results = run.dumps[4];
    EXPECT_TRUE(Shown(results, "ContainAchievement"));
    EXPECT_FALSE(Shown(results, "ContainHighScore"));
    EXPECT_TRUE(Shown(results, "RateBox")) << "a new best score asks for a rating";
    EXPECT_FALSE(results["modules"]["checkHighScore"].get<bool>());

    // The next game over of this installation skips the bonus.
    GameRun again = RunGame({"--seed", "7"}, kToRun + kToCrash + "wait 4\ndump\n", prefs.path());
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_FALSE(Shown(again.last(), "BonusFirstBox"));
    // The second game repeats seed 7 on the same prefs, where the first run's score is now the
    // best, so the game goes straight to the results.
    EXPECT_TRUE(Shown(again.last(), "ContainAchievement")) << "an equal score is no new best";
    EXPECT_EQ(again.last()["modules"]["totalCoin"],
              5000 + coins + again.last()["modules"]["coinPlayer"].get<int>());
}

TEST(Flow, ResultsCollectThenPlayAgainStartsTheNextRun) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run = RunGame({"--seed", "13"},
                          kToRun + kToCrash +
                              "press PanelOutside\nframes 5\npress ContainHighScore\n"
                              "frames 30\npress RateBox/ButtonClose\nframes 30\ndump\npress "
                              "BtnCollect\nframes 5\ndump\n"
                              "press ButtonPlayAgain\nuntil modules.statusGame == 2 10\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& results = run.dumps[0];
    EXPECT_TRUE(Shown(results, "ContainAchievement"));
    const int coins = results["modules"]["coinPlayer"].get<int>();
    const int wallet = results["modules"]["totalCoin"].get<int>();
    // The wallet is read with the results already open, so the difference is what BtnCollect alone
    // pays, whatever game over added before.
    EXPECT_EQ(run.dumps[1]["modules"]["totalCoin"], wallet + coins)
        << "collect adds the run's coins";
    // Read after the game has exited, with the next run already started: only the finished run is
    // counted.
    EXPECT_EQ(ReadPrefs(prefs.path())["CountBigReward"], 1) << "one play counted";
    const vel::Json& next = run.dumps[2];
    EXPECT_FALSE(Shown(next, "ContainAchievement"));
    EXPECT_EQ(next["modules"]["timeSaveMe"], 0) << "a fresh run";
}

TEST(Flow, PauseHomeKeepsCoinsAndBestScoreWithoutResults) {
    TempDir prefs;
    auto player = kPlayer;
    // A low best score, so that a run of about six seconds is enough to beat it.
    player["SaveScore"] = "10";
    SeedPrefs(prefs, player);
    GameRun run = RunGame(
        {"--seed", "12"},
        kToRun + "wait 6\npress ButtonPause\nframes 5\ndump\npress ButtonHome\nframes 5\ndump\n",
        prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    const vel::Json& paused = run.dumps[0];
    EXPECT_TRUE(Shown(paused, "PauseOverlay"));
    const int coins = paused["modules"]["coinPlayer"].get<int>();
    const double score = paused["modules"]["scorePlayer"].get<double>();
    ASSERT_GT(score, 10.0);
    const vel::Json& menu = run.dumps[1];
    EXPECT_EQ(menu["modules"]["statusGame"], 0);
    // No coins were seeded, so the wallet must equal the run's coins exactly; paying them twice on
    // the way to the menu would show here.
    EXPECT_EQ(menu["modules"]["totalCoin"], coins);
    EXPECT_NEAR(menu["modules"]["totalScore"].get<double>(), score, 1.0);
    EXPECT_FALSE(menu["modules"]["autoTapPlay"].get<bool>());
    for (const char* page : {"ContainAchievement", "ContainHighScore", "PauseOverlay", "RateBox"})
        EXPECT_FALSE(Shown(menu, page)) << page;
    EXPECT_TRUE(Shown(menu, "MenuUI"));
}

// Compares the game clock "t" across three dumps: paused, 60 frames after resuming, and 120 frames
// after that.
TEST(Flow, ResumeCountdownRunsWhileGameTimeStandsStill) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run = RunGame({"--seed", "13"},
                          kToRun +
                              "wait 1\npress ButtonPause\nframes 5\ndump\npress ButtonResume\n"
                              "frames 60\ndump\nframes 120\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const double tPaused = run.dumps[0]["t"].get<double>();
    const vel::Json& counting = run.dumps[1];
    EXPECT_TRUE(Shown(counting, "CountTimeBox"));
    EXPECT_FALSE(Shown(counting, "PauseOverlay"));
    EXPECT_NEAR(counting["t"].get<double>(), tPaused, 0.02) << "game time stands still";
    const vel::Json& running = run.dumps[2];
    EXPECT_FALSE(Shown(running, "CountTimeBox")) << "3, 2, 1 took under three seconds";
    // The countdown has to end early enough within those 180 frames for the clock to move again.
    // Paused at 4.10, it may read 4.08 to 4.12 while counting and must be past 4.30 here.
    EXPECT_GT(running["t"].get<double>() - tPaused, 0.2) << "the run goes on";
    EXPECT_EQ(running["modules"]["statusGame"], 2);
}

}  // namespace
}  // namespace vel::test
