// Playing without a touch screen, on the headless game: a game controller steers as the
// swipes do, remapped keys work and are kept, the whole menu walks by keyboard or pad
// alone, and relaxed runs keep their pace and stay off the boards.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"
#include "support/LoopbackHttp.hpp"

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace vel::test {
namespace {

const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
const std::string kToRun = kToMenu + "press TapToPlay\nuntil modules.statusGame == 2 10\n";
// Past the guided first run, with the welcome bonus already given.
const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};

bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Focus(const vel::Json& dump) {
    const vel::Json& f = dump["input"]["focus"];
    return f.is_string() ? f.get<std::string>() : std::string();
}

std::string Repeat(const std::string& lines, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += lines;
    return s;
}

// What a move did to the hero, read a moment after it.
struct Moved {
    int lane = 0;
    bool jumped = false, rolled = false, board = false;
};

Moved Read(const vel::Json& d) {
    const vel::Json& h = d["hero"];
    return {h["numberLaneNew"].get<int>(),
            !h["doneJumpHero"].get<bool>() || h["statusHero"].get<int>() == 2,
            h["isDown"].get<bool>(), d["modules"]["useSkis"].get<bool>()};
}

TEST(Controls, PadPressesMoveTheHeroAsTheSwipesDo) {
    // Each row: the swipe, then the pad button that must do the same, both given the same
    // number of frames. The table runs as three plays of one seed.
    struct Row {
        const char* swipe;
        const char* dpad;
        const char* buttons;
        const char* after;  // frames before the look, then the wait before the next row
    };
    const Row rows[] = {{"swipe left", "pad left", "pad left", "frames 24\n"},
                        {"swipe right", "pad right", "pad right", "frames 24\n"},
                        {"swipe up", "pad up", "pad a", "frames 4\n"},
                        {"swipe down", "pad down", "pad b", "frames 4\n"},
                        {"doubletap", "pad x", "pad a\npad a", "frames 12\n"}};
    auto script = [&](int column) {
        std::string s = kToRun + "wait 0.5\n";
        for (const Row& r : rows) {
            const std::string step = column == 0 ? r.swipe : column == 1 ? r.dpad : r.buttons;
            // A swipe plays over 8 frames; a pad press over 2, and its gesture follows.
            const int pads = static_cast<int>(std::count(step.begin(), step.end(), '\n')) + 1;
            s += step + "\n" + (column == 0 ? "" : "frames " + std::to_string(8 - 2 * pads) + "\n");
            if (column == 2 && std::string(r.buttons) == "pad a\npad a") s += "frames 6\n";
            s += std::string(r.after) + "dump\nwait 1.3\n";
        }
        return s;
    };
    GameRun plays[3];
    for (int c = 0; c < 3; ++c) {
        TempDir prefs;
        SeedPrefs(prefs, kPlayer);
        plays[c] = RunGame({"--seed", "7"}, script(c), prefs.path());
        ASSERT_EQ(plays[c].exitCode, 0) << plays[c].stderrText;
        ASSERT_EQ(plays[c].dumps.size(), std::size(rows));
    }
    const Moved expected[] = {{-1, false, false, false},
                              {0, false, false, false},
                              {0, true, false, false},
                              {0, false, true, false},
                              {0, false, false, true}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        for (int c = 0; c < 3; ++c) {
            const vel::Json& d = plays[c].dumps[i];
            ASSERT_EQ(d["modules"]["statusGame"], 2) << "row " << i << " play " << c;
            const Moved m = Read(d);
            EXPECT_EQ(m.lane, expected[i].lane) << rows[i].swipe << " play " << c;
            // The first A of a double press has jumped already.
            const bool firstPressJumps = c == 2 && i == 4;
            EXPECT_EQ(m.jumped, expected[i].jumped || firstPressJumps)
                << rows[i].swipe << " play " << c;
            EXPECT_EQ(m.rolled, expected[i].rolled) << rows[i].swipe << " play " << c;
            EXPECT_EQ(m.board, expected[i].board) << rows[i].swipe << " play " << c;
        }
    }
    EXPECT_EQ(plays[0].last()["input"]["device"], "touch");
    EXPECT_EQ(plays[1].last()["input"]["device"], "pad");

    // Start pauses the run as the pause button does.
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    GameRun pause =
        RunGame({"--seed", "7"}, kToRun + "wait 0.5\npad start\nframes 20\ndump\n", prefs.path());
    ASSERT_EQ(pause.exitCode, 0) << pause.stderrText;
    EXPECT_TRUE(Shown(pause.last(), "PauseOverlay"));
}

std::string PadTo(const std::string& prefix, const std::string& target,
                  const std::filesystem::path& prefs);

TEST(Controls, GuideNamesThePadsButtonsWhenAPadWasUsedLast) {
    TempDir prefs;
    // Into the first run by pad alone.
    const std::string toPlay = PadTo(kToMenu, "TapToPlay", prefs.path());
    ASSERT_FALSE(toPlay.empty());
    GameRun run = RunGame({},
                          kToMenu + toPlay +
                              "pad a\nuntil modules.statusGame == 2 10\nframes 2\ndump\n"
                              "pad left\nwait 0.8\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    const auto& first = run.dumps[0]["texts"]["GuidePanel"];
    EXPECT_NE(std::find(first.begin(), first.end(), "Press LEFT"), first.end()) << first;
    const auto& second = run.dumps[1]["texts"]["GuidePanel"];
    EXPECT_NE(std::find(second.begin(), second.end(), "Press RIGHT"), second.end()) << second;
    EXPECT_EQ(run.dumps[1]["modules"]["stepGuide"], 1) << "the pad's left moved the guide on";
}

TEST(Controls, RemappedKeyWorksAndSurvivesARestart) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    const std::string openControls =
        kToMenu + "press ButtonSetting\nwait 0.5\npress ButtonControls\nwait 0.5\n";
    GameRun set = RunGame({},
                          openControls +
                              "press ButtonBindJump\nkey j\nframes 2\ndump\n"
                              // Left may not take J: jump has it.
                              "press ButtonBindLeft\nkey j\nframes 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(set.exitCode, 0) << set.stderrText;
    ASSERT_EQ(set.dumps.size(), 2u);
    EXPECT_EQ(set.dumps[0]["input"]["bindings"], "left;right;j;down;space;p");
    EXPECT_EQ(set.dumps[1]["input"]["bindings"], "left;right;j;down;space;p");
    const auto& shownTexts = set.dumps[1]["texts"]["ControlsBox"];
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), "That key is already used for JUMP"),
              shownTexts.end())
        << shownTexts;

    // A new start: J jumps, the up arrow no longer does.
    GameRun play =
        RunGame({"--seed", "7"},
                kToRun + "wait 0.5\nkey up\nframes 6\ndump\nkey j\nframes 6\ndump\n", prefs.path());
    ASSERT_EQ(play.exitCode, 0) << play.stderrText;
    ASSERT_EQ(play.dumps.size(), 2u);
    EXPECT_EQ(play.dumps[0]["input"]["bindings"], "left;right;j;down;space;p");
    EXPECT_FALSE(Read(play.dumps[0]).jumped);
    EXPECT_TRUE(Read(play.dumps[1]).jumped);

    // The reset brings the arrows back, and that is kept too.
    GameRun reset =
        RunGame({}, openControls + "press ButtonResetControls\nframes 2\n", prefs.path());
    ASSERT_EQ(reset.exitCode, 0) << reset.stderrText;
    GameRun again = RunGame({}, kToMenu + "dump\n", prefs.path());
    EXPECT_EQ(again.last()["input"]["bindings"], "left;right;up;down;space;p");
}

// The keyboard or pad steps that bring the focus from where `prefix` leaves it to
// `target`: Tab for the keyboard; for the pad, d-pad presses toward the target's rect,
// each one checked on the real game before the next is chosen.
// A look ahead on a copy of the player's store, so that what the look presses is not kept.
GameRun Probe(const std::string& script, const std::filesystem::path& prefs) {
    TempDir copy;
    std::filesystem::copy(prefs, copy.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return RunGame({"--seed", "7"}, script, copy.path());
}

// How many dumps a script writes before its probe's own.
size_t DumpsIn(const std::string& script) {
    size_t n = 0;
    for (size_t at = script.find("dump\n"); at != std::string::npos;
         at = script.find("dump\n", at + 1))
        if (at == 0 || script[at - 1] == '\n') ++n;
    return n;
}

std::string KeysTo(const std::string& prefix, const std::string& target,
                   const std::filesystem::path& prefs) {
    GameRun probe = Probe(prefix + Repeat("key tab\ndump\n", 40), prefs);
    const size_t skip = DumpsIn(prefix);
    for (size_t i = skip; i < probe.dumps.size(); ++i)
        if (Focus(probe.dumps[i]) == target)
            return Repeat("key tab\n", static_cast<int>(i - skip) + 1);
    ADD_FAILURE() << "Tab never reaches " << target;
    return {};
}

std::string PadTo(const std::string& prefix, const std::string& target,
                  const std::filesystem::path& prefs) {
    // Where the target is: its rect as the focus ring draws it, found by Tab.
    GameRun tabs = Probe(prefix + Repeat("key tab\ndump\n", 40), prefs);
    vel::Json goal;
    for (size_t i = DumpsIn(prefix); i < tabs.dumps.size(); ++i)
        if (Focus(tabs.dumps[i]) == target) goal = tabs.dumps[i]["input"]["focusRect"];
    if (goal.is_null()) {
        ADD_FAILURE() << "no control named " << target;
        return {};
    }
    const float gx = (goal[0].get<float>() + goal[2].get<float>()) / 2;
    const float gy = (goal[1].get<float>() + goal[3].get<float>()) / 2;
    std::string path = "pad down\n";  // the first press shows the focus where it is
    vel::Json at = Probe(prefix + path + "dump\n", prefs).last()["input"];
    auto centre = [](const vel::Json& input) {
        const vel::Json& r = input["focusRect"];
        return glm::vec2((r[0].get<float>() + r[2].get<float>()) / 2,
                         (r[1].get<float>() + r[3].get<float>()) / 2);
    };
    auto name = [](const vel::Json& input) {
        return input["focus"].is_string() ? input["focus"].get<std::string>() : std::string();
    };
    const glm::vec2 aim(gx, gy);
    std::set<std::string> seen;
    for (int leg = 0; leg < 8; ++leg) {
        if (name(at) == target) return path;
        seen.insert(name(at));
        const glm::vec2 c = centre(at);
        const bool across = std::fabs(gx - c.x) > std::fabs(gy - c.y);
        const std::string h = gx > c.x ? "right" : "left", v = gy > c.y ? "up" : "down";
        // One way at a time, the main way first: as many presses as bring the focus to
        // new controls nearer the target (one look at a whole row of presses).
        bool moved = false;
        for (const std::string& dir : {across ? h : v, across ? v : h}) {
            GameRun look = Probe(prefix + path + Repeat("pad " + dir + "\ndump\n", 6), prefs);
            const size_t skip = DumpsIn(prefix + path);
            float best = glm::length(aim - c);
            for (size_t i = skip; i < look.dumps.size(); ++i) {
                const vel::Json& there = look.dumps[i]["input"];
                const std::string f = name(there);
                const float d = glm::length(aim - centre(there));
                if (seen.count(f) || (f != target && d >= best && moved)) break;
                path += "pad " + dir + "\n";
                at = there;
                moved = true;
                best = std::min(best, d);
                seen.insert(f);
                if (f == target) return path;
            }
            if (moved) break;
        }
        if (!moved) break;
    }
    ADD_FAILURE() << "the d-pad never reaches " << target;
    return {};
}

// Menu → settings and back → shop and back → a run, steered, paused and left for the
// menu, with one input device only.
void Walk(bool pad) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    auto to = [&](const std::string& prefix, const std::string& target) {
        return pad ? PadTo(prefix, target, prefs.path()) : KeysTo(prefix, target, prefs.path());
    };
    const std::string press = pad ? "pad a\n" : "key return\n";
    const std::string back = pad ? "pad b\n" : "key escape\n";

    std::string s = kToMenu;
    s += to(s, "ButtonSetting") + press + "wait 0.6\ndump\n";  // 0 settings
    s += to(s, "ButtonMusic") + press + "frames 2\n";
    s += to(s, "SliderSensitivity") + (pad ? "pad left\n" : "key left\n") +
         "frames 2\ndump\n";                                // 1 rows set
    s += back + "wait 0.6\ndump\n";                         // 2 closed
    s += to(s, "ButtonShop") + press + "wait 0.6\ndump\n";  // 3 the shop
    s += back + "wait 0.6\ndump\n";                         // 4 back home
    s += to(s, "TapToPlay") + press + "until modules.statusGame == 2 10\nwait 0.5\n";
    s += (pad ? "pad left\n" : "key left\n") + std::string("wait 0.6\ndump\n");  // 5 steered
    s += (pad ? "pad start\n" : "key p\n") + std::string("frames 30\ndump\n");   // 6 paused
    s += to(s, "ButtonHome") + press + "wait 1\ndump\n";                         // 7 the menu again
    GameRun run = RunGame({"--seed", "7"}, s, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 8u);
    const auto& d = run.dumps;
    const char* device = pad ? "pad" : "keyboard";
    EXPECT_TRUE(Shown(d[0], "SettingBox"));
    EXPECT_EQ(d[1]["modules"]["volumeBackground"], 0) << "the focused row was pressed";
    EXPECT_EQ(d[1]["modules"]["valueSensitivity"], 50) << "left on the slider: a tenth down";
    EXPECT_FALSE(Shown(d[2], "SettingBox"));
    EXPECT_TRUE(Shown(d[3], "ContainShopItem")) << d[3]["shown"];
    EXPECT_FALSE(Shown(d[4], "ContainShopItem"));
    EXPECT_TRUE(Shown(d[4], "MenuUI"));
    EXPECT_EQ(d[5]["modules"]["statusGame"], 2);
    EXPECT_EQ(d[5]["hero"]["numberLaneNew"], -1);
    EXPECT_TRUE(d[5]["input"]["steering"].get<bool>());
    EXPECT_TRUE(Shown(d[6], "PauseOverlay"));
    EXPECT_EQ(d[7]["modules"]["statusGame"], 0);
    EXPECT_TRUE(Shown(d[7], "MenuUI"));
    for (const vel::Json& dump : d) EXPECT_EQ(dump["input"]["device"], device);
}

TEST(Controls, KeyboardAloneWalksTheMenuDialogsShopAndARun) {
    Walk(false);
}
TEST(Controls, PadAloneWalksTheMenuDialogsShopAndARun) {
    Walk(true);
}

// The server's count of score posts (its metrics), over loopback.
long PostCount(int port) {
    return MetricValue(port, "velmora_requests_total{endpoint=\"post_score\"}");
}

TEST(Controls, RelaxedRunsKeepTheStartSpeedAndAreNotPosted) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    const std::string base = server->base();
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    // Rivals from friends: only the results page posts, once per game over.
    auto player = kPlayer;
    player["SaveCountryEnemy"] = "0";
    // No new best score: the results page comes straight after the game over.
    player["SaveScore"] = "1000000";
    // The run is left to crash; the offer runs out and the results page posts.
    const std::string toResults = kToRun +
                                  "dump\nwait 20\ndump\n"
                                  "until modules.statusGame == 5 120\ndump\n" +
                                  Repeat("wait 0.1\ndump\n", 150) + "wait 3\ndump\n";
    struct Play {
        bool relaxed;
        long posts = 0;
        GameRun run;
        TempDir prefs;
    } plays[] = {{true}, {false}};
    for (Play& p : plays) {
        auto seeded = player;
        seeded["SaveRelaxedPace"] = p.relaxed ? "1" : "0";
        SeedPrefs(p.prefs, seeded);
        const long before = PostCount(port);
        ASSERT_GE(before, 0) << "the server counts its score posts";
        p.run = RunGame({"--seed", "2", "--server", base}, toResults, p.prefs.path());
        ASSERT_EQ(p.run.exitCode, 0) << p.run.stderrText;
        ASSERT_EQ(p.run.dumps.size(), 154u);
        p.posts = PostCount(port) - before;
    }
    // The offer to continue waits twice as long at the relaxed pace.
    auto offer = [](const GameRun& r) {
        for (size_t i = 3; i < r.dumps.size(); ++i)
            if (Shown(r.dumps[i], "ContainAchievement"))
                return r.dumps[i]["t"].get<double>() - r.dumps[2]["t"].get<double>();
        return -1.0;
    };
    // (6 s instead of 3, after the same moment of the crash).
    EXPECT_GT(offer(plays[1].run), 3.0);
    EXPECT_NEAR(offer(plays[0].run) - offer(plays[1].run), 3.0, 0.2);
    const GameRun& relaxed = plays[0].run;
    EXPECT_EQ(relaxed.dumps[0]["settings"]["relaxed"], true);
    EXPECT_TRUE(relaxed.dumps[0]["settings"]["relaxedRun"].get<bool>());
    const float start = relaxed.dumps[0]["modules"]["speedGame"].get<float>();
    EXPECT_EQ(relaxed.dumps[1]["modules"]["speedGame"].get<float>(), start)
        << "twenty seconds on, the world still runs at the start speed";
    EXPECT_EQ(plays[0].posts, 0) << "a relaxed run is never posted";
    EXPECT_TRUE(Shown(relaxed.dumps[0], "RelaxedBanner")) << "the first relaxed run says so";
    GameRun next = RunGame({"--seed", "7"}, kToRun + "dump\n", plays[0].prefs.path());
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_TRUE(next.last()["settings"]["relaxedRun"].get<bool>());
    EXPECT_FALSE(Shown(next.last(), "RelaxedBanner")) << "only once";
    // The ordinary run on the same track speeds up and is posted.
    const GameRun& normal = plays[1].run;
    EXPECT_GT(normal.dumps[1]["modules"]["speedGame"].get<float>(),
              normal.dumps[0]["modules"]["speedGame"].get<float>());
    EXPECT_EQ(plays[1].posts, 1);
    EXPECT_FALSE(Shown(normal.dumps[0], "RelaxedBanner"));
}

}  // namespace
}  // namespace vel::test
