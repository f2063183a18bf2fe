// Start-up of the headless game: first launch, language choice, daily flags, the
// loading sequence and the script runner's own errors.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Gives exactly one dump, taken once the play scene is reached.
const char* kToPlay = "until scene == \"Play\" 15\ndump\n";

// Starts on an empty folder with the clock and the language fixed, since the stamps and the
// language index would otherwise depend on the machine. The dump shows the values in memory, and
// the prefs read afterwards show what the process left stored.
TEST(StartUp, FirstLaunchLoadsDefaultsAndReachesThePlayScene) {
    TempDir prefs;
    GameRun run =
        RunGame({"--clock", "2026-12-23T09:00:00", "--lang", "English"}, kToPlay, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 1u);
    const vel::Json& m = run.last()["modules"];
    EXPECT_EQ(run.last()["scene"], "Play");
    // The values are held as Json so that numbers, texts and flags fit in one table.
    const std::pair<const char*, vel::Json> expected[] = {
        {"totalCoin", 0},          {"totalKey", 0},           {"totalSkis", 5},
        {"totalHeadStart", 3},     {"totalScoreBooster", 0},  {"totalScore", 100.0},
        {"codeHeroUse", "001"},    {"codeSkisUse", "001"},    {"gameGuide", "YES"},
        {"totalUseGame", 1},       {"levelUpgradePower", 0},  {"levelUpgradeMagnet", 0},
        {"levelUpgradeRocket", 0}, {"levelUpgradeXPoint", 0}, {"levelUpgradeCable", 0},
        {"levelUpgradeSkis", 0},   {"indexLanguage", 0},      {"newMissions", true},
        {"newChallenge", true},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(m[key], value) << key;
    EXPECT_EQ(m["listHeroUnlock"], vel::Json::array({"001"}));
    EXPECT_EQ(m["listSkisUnlock"], vel::Json::array({"001"}));

    const vel::Json p = ReadPrefs(prefs.path());
    // Each stamp is stored as separate numbers under a common prefix, such as GetSkisYear, and
    // must repeat the date and hour given by --clock.
    for (const char* stamp : {"GetSkis", "GetKey"}) {
        EXPECT_EQ(p[std::string(stamp) + "Year"], 2026) << stamp;
        EXPECT_EQ(p[std::string(stamp) + "Day"], 23) << stamp;
        EXPECT_EQ(p[std::string(stamp) + "Hour"], 9) << stamp;
    }
    EXPECT_EQ(p["SaveTotalUseGame"], 1);
    EXPECT_EQ(p["SaveOldDay"], "23;12;2026");
}

// The lower bound is the sum of the fixed waits with one poll of the bar: 0.5 + 1.0 + 0.02 + 1.2 =
// 2.72 s. The upper bound leaves room for building the pool, yet lies below the script's limit of
// 15, so a slow load fails here with its time.
TEST(StartUp, LoadingWaitsForItsTimersBeforeThePlayScene) {
    TempDir prefs;
    // Opening transition 0.5 s, then 1.0 s, then the pool is built one segment per
    // physics step while the bar is polled every 0.02 s, then 1.2 s before the switch,
    // which completes on the next frame.
    GameRun run = RunGame({}, "until scene == \"Play\" 15\ndump\n", prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const double t = run.last()["t"].get<double>();
    EXPECT_GE(t, 2.72);
    EXPECT_LE(t, 8.0);
}

// Three launches share one folder and their order matters: the first stores Russian, the second
// must keep it on an English device, and the third runs after the check copy has been removed.
TEST(StartUp, DeviceLanguageIsChosenOnceAndItsCheckCopyGuardsIt) {
    TempDir prefs;
    GameRun first = RunGame({"--lang", "Russian"}, kToPlay, prefs.path());
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    EXPECT_EQ(first.last()["modules"]["indexLanguage"], 1);
    EXPECT_EQ(first.last()["modules"]["autoCheckLang"], 0);
    // Stored as a code, not as the index 1 seen in the dump.
    EXPECT_EQ(ReadPrefs(prefs.path())["SaveSetLanguage"], "RU");

    GameRun second = RunGame({"--lang", "English"}, kToPlay, prefs.path());
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    EXPECT_EQ(second.last()["modules"]["indexLanguage"], 1)
        << "a later device change keeps Russian";

    // Only the check copy is taken out; the language entry itself stays in the store.
    vel::Json p = ReadPrefs(prefs.path());
    ASSERT_TRUE(p.contains("SaveSetLanguagemh"));
    p.erase("SaveSetLanguagemh");
    // Copied after the erase, so the removed key is not among those compared at the end.
    vel::Json before = p;
    WritePrefs(prefs.path(), p);
    GameRun third = RunGame({"--lang", "English"}, kToPlay, prefs.path());
    ASSERT_EQ(third.exitCode, 0) << third.stderrText;
    EXPECT_EQ(third.last()["modules"]["indexLanguage"], 0)
        << "an unchecked language reads as absent";
    // Third launch on this folder: the count went on, so the missing check copy did not reset the
    // store.
    EXPECT_EQ(third.last()["modules"]["totalUseGame"], 3);
    // Every other stored value survives (the launch counter moves on, as it should).
    vel::Json after = ReadPrefs(prefs.path());
    // Goes through the old keys only, so keys added by the third launch do not matter.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == "SaveTotalUseGame") continue;
        EXPECT_EQ(after[it.key()], it.value()) << it.key();
    }
}

// The launches share one folder, so each row is judged against the day left by the row before it
// and the rows cannot be reordered. The calendar day decides, not the time passed: 14.5 hours
// within a day bring nothing new, but the 95 minutes from 22:30 to 00:05 do.
TEST(StartUp, DailyFlagsFollowTheCalendarDay) {
    TempDir prefs;
    const struct {
        const char* clock;
        bool fresh;
    } days[] = {
        {"2026-12-23T08:00:00", true},  {"2026-12-23T22:30:00", false},  // same day
        {"2026-12-24T00:05:00", true},                                   // next day
        {"2026-12-20T12:00:00", true},                                   // the date went backwards
        {"2026-12-20T13:00:00", false},
    };
    for (const auto& d : days) {
        GameRun run = RunGame({"--clock", d.clock}, kToPlay, prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(run.last()["modules"]["newMissions"], d.fresh) << d.clock;
        EXPECT_EQ(run.last()["modules"]["newChallenge"], d.fresh) << d.clock;
    }
}

// Stored at the limit beforehand, where one more count would give 1001. Two frames are enough, as
// the counter is settled before the play scene.
TEST(StartUp, LaunchCounterStopsAtAThousand) {
    TempDir prefs;
    WritePrefs(prefs.path(), {{"SaveTotalUseGame", 1000}});
    GameRun run = RunGame({}, "frames 2\ndump\n", prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.last()["modules"]["totalUseGame"], 1000);
}

TEST(Runner, MalformedScriptIsRefusedWithItsLine) {
    TempDir prefs;
    const struct {
        const char* script;
        const char* expect;
    } cases[] = {
        {"wait 1\nfly away\n", ":2: unknown step \"fly\""},
        {"# comment\n\nframes 1.5\n", ":3: expected: frames N"},
        {"tap 10\n", ":1: expected: tap X Y"},
        {"until modules.statusGame ==\n", ":1: until:"},
        {"swipe sideways\n", ":1: expected: swipe left|right|up|down"},
    };
    for (const auto& c : cases) {
        GameRun run = RunGame({}, c.script, prefs.path());
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.stderrText.find(c.expect), std::string::npos) << run.stderrText;
        EXPECT_TRUE(run.dumps.empty()) << "nothing ran";
    }
}

// A fresh player has no coins, so the condition cannot come true within its 0.5 s. The single dump
// is the runner's own at the failure; had the script gone on, its last step would have added a
// second.
TEST(Runner, UntilThatTimesOutFailsAfterALastDump) {
    TempDir prefs;
    GameRun run = RunGame({}, "until modules.totalCoin > 0 0.5\ndump\n", prefs.path());
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_NEAR(run.last()["t"].get<double>(), 0.5, 0.05);
}

// Each run gets its own empty folder, because a shared one would carry state over: the launch
// counter alone would read 1 and then 2.
TEST(Runner, SameSeedSameRun) {
    TempDir a, b;
    const char* script = "wait 3\ndump\n";
    GameRun x = RunGame({"--seed", "7", "--clock", "2026-01-01T10:00:00"}, script, a.path());
    GameRun y = RunGame({"--seed", "7", "--clock", "2026-01-01T10:00:00"}, script, b.path());
    ASSERT_EQ(x.exitCode, 0);
    ASSERT_EQ(y.exitCode, 0);
    // Checked apart from the whole so that a failure on the randomly drawn name is easy to spot.
    EXPECT_EQ(x.last()["modules"]["namePlayOnline"], y.last()["modules"]["namePlayOnline"]);
    EXPECT_EQ(x.last()["modules"], y.last()["modules"]);
}

}  // namespace
}  // namespace vel::test
