// The world in the headless game with the shipped data: a minute of play runs on through
// new pieces of track without coming round to the start of the scene, every piece is laid
// beyond the end of the scene's fog (so none can be seen arriving), and the game reports
// its own frame-time figures.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace vel::test {
namespace {

const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};

vel::Json ShippedScenes() {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/data/track/scenes.json");
    return vel::Json::parse(in);
}

TEST(World, AMinuteOfPlayLaysNewPiecesEachBeyondTheFog) {
    TempDir prefs;
    SeedPrefs(prefs, kPlayer);
    std::string script =
        "until scene == \"Play\" 30\nframes 10\npress TapToPlay\nuntil modules.statusGame == 2 "
        "10\n";
    // Sampled every 6 frames: a piece is seen at most that much nearer than where it was laid.
    for (int i = 0; i < 600; ++i) script += "frames 6\ndump\n";
    // The bot steers round everything on this seed for the whole minute.
    GameRun run = RunGame({"--seed", "1", "--autoplay"}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 600u);

    const vel::Json scenes = ShippedScenes();
    std::set<std::string> codes;
    std::map<int, std::set<int>> laidAt;  // positions of each scene's list laid so far
    int played = 0, pieces = 0;
    double nearest = 1e9, fogEnd = 0;
    double lastFarZ = -1e9;
    int crashed = 0;
    for (const vel::Json& d : run.dumps) {
        const int status = d["modules"]["statusGame"].get<int>();
        if (status == 5) ++crashed;
        if (status != 2) continue;  // flights and bonus effects lay no pieces ahead
        ++played;
        const vel::Json& track = d["track"];
        const vel::Json& shown = track["shown"];
        ASSERT_GE(shown.size(), 2u);
        const int scene = track["scene"].get<int>();
        const vel::Json& look = scenes["scenes"][scene]["look"];
        ASSERT_TRUE(look.is_object()) << "scene " << scene << " has no look";
        for (const vel::Json& s : shown) codes.insert(s["code"].get<std::string>());
        if (played == 1) {
            // The pieces the run started on count as laid.
            const int next = track["runCodeTerrain"].get<int>();
            for (int k = 1; k <= int(shown.size()); ++k) laidAt[scene].insert(next - k);
            lastFarZ = shown.back()["z"].get<double>();
        }

        const double farZ = shown.back()["z"].get<double>();
        if (track["runFront"].get<int>() == 1 && farZ > lastFarZ + 1.0) {
            // A piece newly laid at the far end (the chain only moves toward the hero
            // otherwise): where it begins, against where the fog is complete.
            const double nearEdge = (farZ + shown[shown.size() - 2]["z"].get<double>()) / 2.0;
            const vel::Json& cam = d["camera"]["position"];
            const double dz = nearEdge - cam[2].get<double>(), dy = cam[1].get<double>();
            const double dist = std::sqrt(dz * dz + dy * dy);
            if (dist < nearest) {
                nearest = dist;
                fogEnd = look["fogEnd"].get<double>();
            }
            EXPECT_GT(dist, look["fogEnd"].get<double>())
                << "a piece appeared inside the fog of scene " << scene << " at t=" << d["t"];
            // Each position of a scene's list is laid once in the minute: it does not wrap.
            const int position = track["runCodeTerrain"].get<int>() - 1;
            EXPECT_TRUE(laidAt[scene].insert(position).second)
                << "scene " << scene << " came round to position " << position
                << " at t=" << d["t"];
            ++pieces;
        }
        lastFarZ = farZ;
    }
    EXPECT_EQ(crashed, 0) << "the bot crashed: the minute was not played";
    std::cout << "a minute of play (" << played / 10.0 << " s in play): " << pieces
              << " pieces laid, " << codes.size() << " different segments seen; nearest new piece "
              << nearest << " units from the camera, fog complete at " << fogEnd << "\n";
    EXPECT_GE(codes.size(), 20u);
}

TEST(World, FrameStatsLineCountsEveryFrame) {
    TempDir prefs;
    GameRun run = RunGame({"--seconds", "2", "--frame-stats"}, "", prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::regex line(
        R"(frame-stats: frames (\d+) fps ([\d.]+) p50 ([\d.]+) ms p99 ([\d.]+) ms over20ms (\d+) \| in play: frames (\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.stdoutText, m, line)) << run.stdoutText;
    EXPECT_EQ(std::stoi(m[1]), 120);  // two seconds at the headless 60 frames a second
    EXPECT_GT(std::stod(m[2]), 0.0);
    EXPECT_LE(std::stod(m[3]), std::stod(m[4]));
    EXPECT_LE(std::stoi(m[5]), 120);
    EXPECT_EQ(std::stoi(m[6]), 0);  // the menu only: no run was in play
}

}  // namespace
}  // namespace vel::test
