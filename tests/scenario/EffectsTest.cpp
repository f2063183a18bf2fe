// The run's effects in the headless game: each particle effect is alive in the dump at
// the moment it plays, where the runner is.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vel::test {
namespace {

const std::string kToRun =
    "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 10\n";

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveKey", "20"},
                                                    {"SaveBonusWinFirst", "1"},
                                                    {"SaveSkis", "3"},
                                                    {"SaveHeadStart", "2"}};

bool Alive(const vel::Json& dump, const std::string& effect) {
    const vel::Json& fx = dump["effects"];
    return fx.contains(effect) && fx[effect]["particles"].get<int>() > 0;
}

TEST(Effects, ContinueBurstsAroundTheRevivedRunner) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun run = RunGame({"--seed", "13"},
                          kToRun +
                              "until modules.statusGame == 5 120\nwait 1.1\ndump\n"
                              "press ButtonSaveMe\nframes 3\ndump\nwait 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_FALSE(Alive(run.dumps[0], "ParReborn")) << "nothing bursts before the continue";
    const vel::Json& revived = run.dumps[1];
    ASSERT_EQ(revived["modules"]["statusGame"], 2) << "the continue was taken";
    EXPECT_TRUE(Alive(revived, "ParReborn")) << revived["effects"].dump();
    EXPECT_NEAR(revived["effects"]["ParReborn"]["position"][0].get<double>(),
                revived["hero"]["position"][0].get<double>(), 0.5)
        << "around the runner";
    EXPECT_FALSE(Alive(run.dumps[2], "ParReborn")) << "a one-shot burst, gone after 2 s";

    // The same continue at Medium bursts about half the particles; at Low not at all.
    const int full = revived["effects"]["ParReborn"]["particles"];
    for (const int level : {1, 2}) {
        SCOPED_TRACE("level of effects " + std::to_string(level));
        TempDir reduced;
        auto player = kPlayer;
        player["SaveReducedEffect"] = std::to_string(level);
        SeedPrefs(reduced, player);
        GameRun r = RunGame({"--seed", "13"},
                            kToRun +
                                "until modules.statusGame == 5 120\nwait 1.1\n"
                                "press ButtonSaveMe\nframes 3\ndump\n",
                            reduced.path());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        const vel::Json& d = r.last();
        EXPECT_EQ(d["modules"]["reducedEffect"], level);
        ASSERT_EQ(d["modules"]["statusGame"], 2) << "the continue was taken";
        if (level == 2) {
            EXPECT_FALSE(Alive(d, "ParReborn")) << d["effects"].dump();
            continue;
        }
        ASSERT_TRUE(Alive(d, "ParReborn")) << d["effects"].dump();
        const int fewer = d["effects"]["ParReborn"]["particles"];
        EXPECT_LE(fewer, full * 2 / 3) << full << " at High";
    }
}

// The head start rides the cable at twice the world's speed: the ride's streaks and the
// speed lines run while it lasts, and not at all at the Low level of effects.
TEST(Effects, SpeedLinesRunForTheHeadStartOnly) {
    for (const int level : {0, 2}) {
        SCOPED_TRACE("level of effects " + std::to_string(level));
        TempDir prefs;
        auto player = kPlayer;
        player["SaveReducedEffect"] = std::to_string(level);
        SeedPrefs(prefs, player);
        GameRun run = RunGame({"--seed", "13"},
                              kToRun +
                                  "wait 1\ndump\npress ButtonHeadStart\nwait 1\ndump\n"
                                  "until modules.useCable == false 30\nwait 1\ndump\n",
                              prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.dumps.size(), 3u);
        const vel::Json& running = run.dumps[0];
        EXPECT_FALSE(Alive(running, "SpeedFly"));
        EXPECT_FALSE(running["juice"]["speedLines"].get<bool>())
            << "not at the start speed: " << running["juice"].dump();
        const vel::Json& flying = run.dumps[1];
        ASSERT_TRUE(flying["modules"]["useCable"].get<bool>());
        EXPECT_GT(flying["juice"]["worldSpeed"].get<double>(),
                  running["juice"]["worldSpeed"].get<double>() * 1.5);
        if (level == 2) {
            EXPECT_FALSE(Alive(flying, "SpeedFly")) << flying["effects"].dump();
            EXPECT_FALSE(Alive(flying, "SpeedLines"));
            continue;
        }
        ASSERT_TRUE(Alive(flying, "SpeedFly")) << flying["effects"].dump();
        EXPECT_TRUE(flying["effects"]["SpeedFly"]["emitting"].get<bool>());
        EXPECT_TRUE(Alive(flying, "SpeedLines"));
        EXPECT_TRUE(flying["juice"]["speedLines"].get<bool>());
        EXPECT_FALSE(Alive(run.dumps[2], "SpeedFly")) << "the lines stop with the ride";
        EXPECT_FALSE(run.dumps[2]["juice"]["speedLines"].get<bool>());
    }
}

TEST(Effects, BoardCrashBurstsWhereTheBoardBreaks) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    // The runner keeps to the middle lane; a board is taken again whenever one ends, so
    // the first thing it meets is a board crash.
    std::string script = kToRun + "wait 1\n";
    for (int i = 0; i < 3; ++i)
        script +=
            "doubletap\nwait 0.5\n"
            "until effects.ParSkisCollider.particles > 0 || modules.useSkis == false 15\n"
            "dump\n";
    GameRun run = RunGame({"--seed", "1"}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json* crash = nullptr;
    for (const vel::Json& d : run.dumps)
        if (!crash && Alive(d, "ParSkisCollider")) crash = &d;
    ASSERT_NE(crash, nullptr) << "no board crash in " << run.dumps.size() << " boards";
    EXPECT_EQ((*crash)["modules"]["statusGame"], 2) << "the board took the crash";
    EXPECT_FALSE((*crash)["modules"]["useSkis"].get<bool>()) << "and is used up";
    const vel::Json& at = (*crash)["effects"]["ParSkisCollider"]["position"];
    EXPECT_NEAR(at[0].get<double>(), (*crash)["hero"]["position"][0].get<double>(), 0.5);
    EXPECT_NEAR(at[2].get<double>(), 0.0, 0.5) << "where the runner is";
}

// A crash at each level of effects: High shakes the camera, flashes the screen and throws
// debris; Medium keeps only the debris; Low shows none of them.
TEST(Effects, CrashShakeFlashAndDebrisFollowTheLevelOfEffects) {
    struct Case {
        int level;
        bool shake, flash, burst;
    };
    for (const Case c :
         {Case{0, true, true, true}, Case{1, false, false, true}, Case{2, false, false, false}}) {
        SCOPED_TRACE("level of effects " + std::to_string(c.level));
        TempDir prefs;
        auto player = kPlayer;
        player["SaveReducedEffect"] = std::to_string(c.level);
        SeedPrefs(prefs, player);
        GameRun run = RunGame({"--seed", "13"},
                              kToRun + "dump\nuntil modules.statusGame == 5 120\nframes 2\ndump\n",
                              prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.dumps.size(), 2u);
        const vel::Json& before = run.dumps[0];
        const vel::Json& crash = run.dumps[1];
        EXPECT_EQ(crash["modules"]["reducedEffect"], c.level);
        const int shakes = crash["camera"]["shake"]["count"].get<int>() -
                           before["camera"]["shake"]["count"].get<int>();
        EXPECT_EQ(shakes > 0, c.shake) << crash["camera"].dump();
        EXPECT_EQ(crash["camera"]["shake"]["amplitude"].get<double>() > 0.0, c.shake);
        EXPECT_EQ(crash["juice"]["flash"].get<double>() > 0.0, c.flash) << crash["juice"].dump();
        EXPECT_EQ(Alive(crash, "ParCrash"), c.burst) << crash["effects"].dump();
        if (c.burst) {
            EXPECT_NEAR(crash["effects"]["ParCrash"]["position"][0].get<double>(),
                        crash["hero"]["position"][0].get<double>(), 1.0)
                << "where the runner hit";
        }
    }
}

const vel::Json* CaptionOf(const vel::Json& dump, const std::string& kind) {
    for (const vel::Json& c : dump["captions"])
        if (c["kind"] == kind) return &c;
    return nullptr;
}

// With music and game sounds off (seed 1 brings a train into the runner's lane), the warnings are
// shown: the chaser's shout at the bottom edge as the run starts (he is close behind), a train's
// horn from ahead. With the sounds on, the same moments show nothing.
TEST(Effects, SilentGameShowsTheWarningsItWouldHaveSounded) {
    const std::string script =
        "until scene == \"Play\" 15\nframes 10\npress TapToPlay\nframes 5\ndump\n"
        "until modules.statusGame == 2 10\n"
        "until captions.0.kind == \"horn\" || captions.1.kind == \"horn\" 60\n"
        "dump\nwait 1.5\ndump\n";
    TempDir prefs;
    auto player = kPlayer;
    player["SaveSetVolumeBG"] = "0";
    player["SaveSetVolumeAT"] = "0";
    SeedPrefs(prefs, player);
    GameRun run = RunGame({"--seed", "1"}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& start = run.dumps[0];
    const vel::Json* chaser = CaptionOf(start, "chaser");
    ASSERT_NE(chaser, nullptr) << start["captions"].dump();
    EXPECT_EQ((*chaser)["edge"], "bottom") << "he is behind the runner";
    const vel::Json& honk = run.dumps[1];
    const vel::Json* horn = CaptionOf(honk, "horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ((*horn)["edge"], "top") << "the train comes from ahead, in the runner's lane";
    EXPECT_EQ(CaptionOf(run.dumps[2], "horn"), nullptr) << "gone after a second or so";

    // The same run with sound: the horn is heard at the same moment, nothing is shown.
    TempDir loud;
    SeedPrefs(loud, kPlayer);
    const std::string at = std::to_string(honk["frame"].get<int>());
    GameRun heard = RunGame({"--seed", "1"}, kToRun + "dump\nuntil frame >= " + at + " 60\ndump\n",
                            loud.path());
    ASSERT_EQ(heard.exitCode, 0) << heard.stderrText;
    for (const vel::Json& d : heard.dumps)
        EXPECT_TRUE(d["captions"].empty()) << d["captions"].dump();
}

// Every blinking or flashing thing of a run and its results page, sampled over a few
// seconds at the full level of effects: none lights up more than three times a second.
TEST(Effects, NothingFlashesMoreThanThreeTimesASecond) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    std::string script = kToRun +
                         "until modules.statusGame == 5 120\n"
                         "frames 1\ndump\n"
                         // Past the continue offer and the new best score to the results,
                         // whose video button blinks.
                         "wait 1.1\npress PanelOutside\nframes 5\npress ContainHighScore\n"
                         "frames 30\npress RateBox/ButtonClose\nframes 5\ndump\n";
    for (int i = 0; i < 40; ++i) script += "wait 0.1\ndump\n";
    GameRun run = RunGame({"--seed", "13"}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_GT(run.dumps[0]["juice"]["flash"].get<double>(), 0.0) << "the crash flashed";
    const auto& shown = run.dumps[1]["shown"];
    ASSERT_NE(std::find(shown.begin(), shown.end(), "ContainAchievement"), shown.end());

    const vel::Json& flashes = run.last()["flashes"];
    for (const char* name : {"crashFlash", "doubleCoinBlink"})
        EXPECT_TRUE(flashes.contains(name)) << name << " never lit up: " << flashes.dump();
    for (const auto& [name, record] : flashes.items())
        EXPECT_LE(record["maxPerSecond"].get<int>(), 3) << name;
    // The blink, counted over its 4 s: it really does blink, twice a second.
    const int blinks = run.last()["flashes"]["doubleCoinBlink"]["toggles"].get<int>() -
                       run.dumps[1]["flashes"]
                           .value("doubleCoinBlink", vel::Json{{"toggles", 0}})["toggles"]
                           .get<int>();
    EXPECT_GE(blinks, 6);
    EXPECT_LE(blinks, 9);
    // The crash flash fades in a fraction of a second: one flash, not a strobe.
    int rises = 0;
    double before = 0.0;
    for (const vel::Json& d : run.dumps) {
        const double a = d["juice"]["flash"].get<double>();
        if (a > before + 1e-6) ++rises;
        before = a;
    }
    EXPECT_LE(rises, 1);
}

// Coins taken one after another: each sparkles where it was, and their sounds climb the
// pitch ladder (0.04 a coin up to 0.95); a pause starts the ladder again at 0.75.
TEST(Effects, CoinsSparkleAndClimbThePitchLadder) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    std::string script = kToRun;
    for (int i = 0; i < 100; ++i) script += "frames 3\ndump\n";
    GameRun run = RunGame({"--seed", "13"}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<double> pitches;  // the pitch after each newly taken coin
    int coins = run.dumps[0]["modules"]["coinPlayer"];
    for (const vel::Json& d : run.dumps) {
        const int now = d["modules"]["coinPlayer"];
        if (now == coins) continue;
        coins = now;
        pitches.push_back(d["modules"]["pitchCoin"].get<double>());
        // Every copy of the pool's sparkle is named the same; one of them is on show.
        EXPECT_TRUE(d["effects"].contains("Glint"))
            << "coin " << now << ": " << d["effects"].dump();
    }
    ASSERT_GE(pitches.size(), 8u);
    EXPECT_NEAR(pitches.front(), 0.75, 1e-4) << "the first coin starts the ladder";
    int longest = 0, climb = 0;
    bool restarted = false;
    for (size_t i = 1; i < pitches.size(); ++i) {
        const double step = pitches[i] - pitches[i - 1];
        EXPECT_TRUE(std::abs(step) < 1e-4 || std::abs(step - 0.04) < 1e-4 ||
                    std::abs(pitches[i] - 0.75) < 1e-4)
            << "coin " << i << ": " << pitches[i - 1] << " -> " << pitches[i];
        climb = std::abs(step - 0.04) < 1e-4 ? climb + 1 : 0;
        longest = std::max(longest, climb);
        if (pitches[i] < pitches[i - 1] - 1e-4) restarted = true;
        EXPECT_LE(pitches[i], 0.95 + 1e-4);
    }
    EXPECT_GE(longest, 5) << "a row of coins climbs from 0.75 to 0.95";
    EXPECT_TRUE(restarted) << "a gap between coins starts again low";
}

// A jump lands in a puff of dust, except at the Low level of effects.
TEST(Effects, LandingKicksUpDustExceptAtLow) {
    for (const int level : {0, 2}) {
        SCOPED_TRACE("level of effects " + std::to_string(level));
        TempDir prefs;
        auto player = kPlayer;
        player["SaveReducedEffect"] = std::to_string(level);
        SeedPrefs(prefs, player);
        std::string script = kToRun + "wait 0.5\nswipe up\n";
        for (int i = 0; i < 30; ++i) script += "frames 5\ndump\n";
        GameRun run = RunGame({"--seed", "13"}, script, prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const vel::Json* dust = nullptr;
        for (const vel::Json& d : run.dumps)
            if (!dust && Alive(d, "ParDust")) dust = &d;
        if (level == 2) {
            EXPECT_EQ(dust, nullptr);
            continue;
        }
        ASSERT_NE(dust, nullptr) << "no dust after the jump";
        const vel::Json& at = (*dust)["effects"]["ParDust"]["position"];
        EXPECT_NEAR(at[0].get<double>(), (*dust)["hero"]["position"][0].get<double>(), 0.5);
        EXPECT_NEAR(at[1].get<double>(), (*dust)["hero"]["position"][1].get<double>(), 0.5)
            << "at the runner's feet";
    }
}

}  // namespace
}  // namespace vel::test
