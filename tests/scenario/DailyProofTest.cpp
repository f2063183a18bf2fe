// The daily run against the real leaderboard server, whose verifier is this very game:
// the run the game posts is played again on the server and lands on the day's board;
// edited copies of its replay (a higher score, a move after the end) are refused.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"
#include "support/LoopbackHttp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vel::test {
namespace {

const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
const std::map<std::string, std::string> kPlayer = {{"SaveGameGuide", "NO"},
                                                    {"SaveBonusWinFirst", "1"}};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

std::vector<vel::Json> Lines(const std::string& text) {
    std::vector<vel::Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(vel::Json::parse(line));
    return out;
}

TEST(DailyProof, TheServerPlaysThePostedRunAgainAndRefusesATamperedOne) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    const std::string base = server->base();
    const int port = std::stoi(base.substr(base.rfind(':') + 1));

    auto player = kPlayer;
    player["SaveRateGame"] = "1";
    TempDir prefs;
    SeedPrefs(prefs, player);
    const long verifiedBefore = MetricValue(port, "velmora_daily_runs_verified_total");
    // Today's daily run with a few moves, to its end, and on until the server has
    // answered the post (the answer comes in real time; the game's seconds race by).
    const std::string script =
        kToMenu +
        "press ButtonDailyRun\nframes 3\npress ButtonDailyPlay\n"
        "until modules.statusGame == 2 10\n"
        "wait 1\nswipe left\nwait 1.2\nswipe right\nwait 0.7\nswipe up\n"
        "until run.running == false 120\n"
        "until run.dailyPost == \"posted\" || run.dailyPost == \"refused\" 900\n"
        "dump\n";
    GameRun run = RunGame({"--seed", "3", "--server", base}, script, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 1u);
    if (run.dumps[0]["run"]["dailyPost"] != "posted") {
        // What this game's own verifier says of the kept run, for the failure's message.
        TempDir scratch;
        GameRun v =
            RunGame({"--verify", (prefs.path() / "bestdaily.replay").string()}, "", scratch.path());
        ADD_FAILURE() << "the server did not take the run: " << run.stderrText
                      << "\nverifier: " << v.stdoutText << v.stderrText
                      << "\nmetrics: " << HttpRequest(port, "GET", "/metrics", "").substr(0, 0);
    }
    EXPECT_EQ(MetricValue(port, "velmora_daily_runs_verified_total"), verifiedBefore + 1);

    // The board of the day has the run, at the score its replay proves.
    const std::string replay = Slurp(prefs.path() / "bestdaily.replay");
    const std::vector<vel::Json> lines = Lines(replay);
    ASSERT_GE(lines.size(), 3u) << "the run's moves are in its replay";
    const long score = lines.back()["score"].get<long>();
    const std::string date = lines[0]["date"].get<std::string>();
    std::string id = Slurp(prefs.path() / "device-id");
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    const std::string top =
        HttpRequest(port, "POST", "/DailyRunTop", "date=" + date + "&id=" + FormEscape(id));
    EXPECT_NE(top.find("\nrank;"), std::string::npos) << top;
    EXPECT_EQ(top.find("rank;0;"), std::string::npos) << "the device is on the board: " << top;
    EXPECT_NE(top.find(";" + std::to_string(score) + "\n"), std::string::npos) << top;

    // Edited copies of the replay, sent by another device: the server plays each again
    // and refuses what it does not prove.
    auto post = [&](const std::vector<vel::Json>& edited, long claimed) {
        std::string text;
        for (const auto& l : edited) text += l.dump() + "\n";
        return HttpRequest(port, "POST", "/DailyRunPost",
                           "id=edited-device-0001&name=Mallory&country=US&avatar=Null&score=" +
                               std::to_string(claimed) + "&date=" + date +
                               "&replay=" + FormEscape(Base64(text)));
    };
    auto refused = [&](const std::string& reason) {
        return MetricValue(port, "velmora_daily_runs_refused_total{reason=\"" + reason + "\"}");
    };
    // The score edited, in the replay's end line and in the post alike.
    std::vector<vel::Json> richer = lines;
    richer.back()["score"] = score + 5000;
    const long mismatches = refused("mismatch");
    const std::string a1 = post(richer, score + 5000);
    EXPECT_NE(a1.find(" 422 "), std::string::npos) << a1;
    EXPECT_EQ(refused("mismatch"), mismatches + 1);
    // One move put after the run's end: not a run this game can play.
    std::vector<vel::Json> late = lines;
    for (size_t i = 1; i + 1 < late.size(); ++i) {
        if (!late[i].contains("f")) continue;
        late[i]["f"] = late.back()["end"].get<long>() + 100;
        break;
    }
    const long invalid = refused("invalid");
    const std::string a2 = post(late, score);
    EXPECT_NE(a2.find(" 422 "), std::string::npos) << a2;
    EXPECT_EQ(refused("invalid"), invalid + 1);
    // Nothing of either reached the board.
    const std::string after =
        HttpRequest(port, "POST", "/DailyRunTop", "date=" + date + "&id=edited-device-0001");
    EXPECT_NE(after.find("rank;0;0"), std::string::npos) << after;
}

}  // namespace
}  // namespace vel::test
