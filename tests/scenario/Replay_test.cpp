// Recorded runs: a run recorded by one process plays back to the same end in another,
// headless or in the window; replays of another game are refused; the verifier's verdict
// follows the inputs; every device computes the same daily track.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vd::test {
namespace {

const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};
// A short run by finger: three moves, then straight on until the track ends it and the
// save-me offer runs out.
const std::string kFingerRun = kToMenu +
                               "press TapToPlay\nuntil modules.statusGame == 2 10\n"
                               "wait 1\nswipe left\nwait 1.2\nswipe right\nwait 0.7\nswipe up\n"
                               "until run.running == false 90\ndump\n";

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<vel::Json> Lines(const std::string& text) {
    std::vector<vel::Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(vel::Json::parse(line));
    return out;
}

void WriteLines(const std::filesystem::path& p, const std::vector<vel::Json>& lines) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l.dump() << '\n';
}

// The final dump without what only the presentation decides: the clock of the process
// (it ran its menu for another number of frames), texts, particles, sound and ads.
vel::Json PlayState(vel::Json d) {
    for (const char* k : {"t", "frame", "texts", "effects", "mixer", "ads", "browser", "share",
                          "reminder", "ui"})
        d.erase(k);
    return d;
}

struct Recorded {
    GameRun run;
    std::filesystem::path file;
    std::vector<vel::Json> lines;
};

Recorded Record(const TempDir& dir, const std::vector<std::string>& extra, const std::string& script) {
    Recorded r;
    r.file = dir.path() / "run.replay";
    std::vector<std::string> args = {"--record", r.file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    r.run = RunGame(args, script, dir.path() / "prefs");
    r.lines = Lines(Slurp(r.file));
    return r;
}

// A player past the guide, in `dir`/prefs.
void SeedPlayer(const TempDir& dir) {
    std::filesystem::create_directories(dir.path() / "prefs");
    TempDir seeded;  // SeedPrefs wants a folder of its own
    SeedPrefs(seeded, kPlayer);
    std::filesystem::copy(seeded.path(), dir.path() / "prefs",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

vel::Json Verdict(const GameRun& run) {
    return run.dumps.size() == 1 ? run.dumps[0] : vel::Json();
}

TEST(Replay, RecordedFingerRunReplaysToTheSameEnd) {
    TempDir dir;
    SeedPlayer(dir);
    Recorded rec = Record(dir, {"--seed", "5"}, kFingerRun);
    ASSERT_EQ(rec.run.exitCode, 0) << rec.run.stderrText;
    ASSERT_GE(rec.lines.size(), 5u);
    const vel::Json& end = rec.lines.back();
    ASSERT_TRUE(end.contains("end")) << end.dump();

    TempDir other;  // an empty prefs folder: the replay carries what it needs
    GameRun play = RunGame({"--replay", rec.file.string(), "--dump", (dir.path() / "d.json").string()},
                           "", other.path());
    ASSERT_EQ(play.exitCode, 0) << play.stderrText;
    const auto dumps = Lines(Slurp(dir.path() / "d.json"));
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["run"]["frame"], end["end"]);
    EXPECT_EQ(dumps[0]["run"]["steps"], end["steps"]);
    // The online names are drawn at start-up by the process, not by its run; the coin
    // sound's pitch clock is the process's game time.
    vel::Json a = PlayState(dumps[0])["modules"], b = PlayState(rec.run.last())["modules"];
    for (vel::Json* m : {&a, &b})
        for (const char* k : {"namePlayOnline", "nameRoomOnline", "oldTime", "oldTimePlayCoin"})
            m->erase(k);
    EXPECT_EQ(a, b);
    EXPECT_EQ(PlayState(dumps[0])["hero"], PlayState(rec.run.last())["hero"]);
}

// The same replay in the window build (drawn off screen) and headless: the whole final
// dump agrees (but for where the panels sit on a screen of another size); another seed's
// run does not.
TEST(Replay, WindowAndHeadlessReplaysAgreeAndAnotherSeedDiffers) {
    TempDir dir;
    std::vector<std::filesystem::path> files;
    for (const char* seed : {"11", "12"}) {
        const auto file = dir.path() / (std::string("bot") + seed + ".replay");
        TempDir player;
        SeedPlayer(player);
        GameRun rec = RunGame({"--autoplay", "--seed", seed, "--record", file.string()},
                              kToMenu + "press TapToPlay\nwait 12\n", player.path() / "prefs");
        ASSERT_EQ(rec.exitCode, 0) << rec.stderrText;
        files.push_back(file);
    }
    auto play = [&](bool window, const std::filesystem::path& file) {
        TempDir prefs;
        const auto out = prefs.path() / "final.json";
        const std::vector<std::string> args = {"--replay", file.string(), "--dump", out.string()};
        GameRun r = window ? RunWindowGame(args, "", prefs.path()) : RunGame(args, "", prefs.path());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        const auto lines = Lines(Slurp(out));
        return lines.empty() ? vel::Json() : lines.back();
    };
    vel::Json headless = play(false, files[0]);
    vel::Json window = play(true, files[0]);
    ASSERT_TRUE(headless.is_object() && window.is_object());
    EXPECT_GT(headless["run"]["frame"].get<long>(), 600) << "the bot's run went on";
    // Only the panel rectangles may differ: the window is not the headless 480 x 800.
    headless.erase("ui");
    window.erase("ui");
    EXPECT_EQ(headless, window);
    vel::Json other = play(false, files[1]);
    ASSERT_TRUE(other.is_object());
    // The scene's fixed pieces may line up again; what they carry and the run's tally not.
    EXPECT_TRUE(other["near"] != headless["near"] ||
                other["modules"]["coinPlayer"] != headless["modules"]["coinPlayer"] ||
                other["modules"]["scorePlayer"] != headless["modules"]["scorePlayer"])
        << other["near"].dump();
}

// The verifier re-plays only the file it is given: the recorded run proves its score,
// the same run with one input moved does not, and a replay of another game, a broken
// line or a daily run on the wrong seed is refused with a reason.
TEST(Replay, VerifierFollowsTheInputsAndRefusesWhatItCannotPlay) {
    TempDir dir;
    SeedPlayer(dir);
    Recorded rec = Record(dir, {"--seed", "5"}, kFingerRun);
    ASSERT_EQ(rec.run.exitCode, 0) << rec.run.stderrText;
    const vel::Json end = rec.lines.back();
    TempDir scratch;
    auto verify = [&](const std::vector<vel::Json>& lines, const std::string& name) {
        const auto file = dir.path() / name;
        WriteLines(file, lines);
        return RunGame({"--verify", file.string()}, "", scratch.path());
    };

    GameRun good = verify(rec.lines, "good.replay");
    EXPECT_EQ(good.exitCode, 0) << good.stdoutText << good.stderrText;
    const vel::Json v = Verdict(good);
    EXPECT_EQ(v["ok"], true) << good.stdoutText;
    EXPECT_EQ(v["score"], end["score"]);
    EXPECT_EQ(v["steps"], end["steps"]);
    EXPECT_EQ(v["seed"], rec.lines[0]["seed"]);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the verifier writes no store";

    // The left swipe two and a half seconds earlier, while the hero still walks into
    // place: it is refused, the hero keeps to another lane and meets the track elsewhere.
    std::vector<vel::Json> moved = rec.lines;
    ASSERT_EQ(moved[1].value("c", ""), "L");
    moved[1]["f"] = std::max(1L, moved[1]["f"].get<long>() - 150);
    const vel::Json t = Verdict(verify(moved, "moved.replay"));
    EXPECT_EQ(t["ok"], true) << t.dump();
    EXPECT_NE(t["score"], end["score"]) << t.dump();

    struct Case {
        const char* name;
        std::function<void(std::vector<vel::Json>&)> spoil;
        const char* reason;
    };
    const std::vector<Case> refused = {
        {"version", [](auto& l) { l[0]["game"] = "0.9"; }, "recorded with game 0.9"},
        {"content", [](auto& l) { l[0]["content"] = "0000000000000000"; }, "content 0000000000000000"},
        {"daily seed", [](auto& l) { l[0]["mode"] = "daily"; l[0]["date"] = "2026-12-25"; },
         "not the daily seed"},
        {"after the end", [](auto& l) { l.push_back({{"f", 1}, {"c", "L"}}); }, "after the run's end"},
        {"no end", [](auto& l) { l.pop_back(); }, "no end line"},
        {"command", [](auto& l) { l[1]["c"] = "X"; }, "unknown command"},
    };
    for (const Case& c : refused) {
        std::vector<vel::Json> lines = rec.lines;
        c.spoil(lines);
        GameRun r = verify(lines, "spoilt.replay");
        EXPECT_EQ(r.exitCode, 1) << c.name;
        const vel::Json e = Verdict(r);
        EXPECT_EQ(e["ok"], false) << c.name << ": " << r.stdoutText;
        EXPECT_NE(e.value("error", "").find(c.reason), std::string::npos) << c.name << ": " << e.dump();
    }
    // --replay refuses another game's replay the same way, with exit code 2.
    std::vector<vel::Json> old = rec.lines;
    old[0]["game"] = "0.9";
    WriteLines(dir.path() / "old.replay", old);
    GameRun r = RunGame({"--replay", (dir.path() / "old.replay").string()}, "", scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("recorded with game 0.9"), std::string::npos) << r.stderrText;
}

}  // namespace
}  // namespace vd::test
