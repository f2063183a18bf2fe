// Recorded runs: a run recorded by one process plays back to the same end in another,
// headless or in the window; replays of another game are refused; the verifier's verdict
// follows the inputs; every device computes the same daily track.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vel::test {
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
    for (const char* k :
         {"t", "frame", "texts", "effects", "mixer", "ads", "browser", "share", "reminder", "ui"})
        d.erase(k);
    return d;
}

struct Recorded {
    GameRun run;
    std::filesystem::path file;
    std::vector<vel::Json> lines;
};

Recorded Record(const TempDir& dir, const std::vector<std::string>& extra,
                const std::string& script) {
    Recorded r;
    r.file = dir.path() / "run.replay";
    std::vector<std::string> args = {"--record", r.file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    r.run = RunGame(args, script, dir.path() / "prefs");
    r.lines = Lines(Slurp(r.file));
    return r;
}

// A player past the guide, in `dir`/prefs.
void SeedPlayer(const TempDir& dir, std::map<std::string, std::string> more = {}) {
    std::filesystem::create_directories(dir.path() / "prefs");
    TempDir seeded;  // SeedPrefs wants a folder of its own
    more.insert(kPlayer.begin(), kPlayer.end());
    SeedPrefs(seeded, more);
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
    GameRun play =
        RunGame({"--replay", rec.file.string(), "--dump", (dir.path() / "d.json").string()}, "",
                other.path());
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

// Three minutes of the bot: power-ups, their timed ends and the magnet's scans all come
// back on the same frames in another process, whose menu stood for another time.
TEST(Replay, ThreeMinutesOfTheBotReplayToTheSameState) {
    TempDir dir;
    SeedPlayer(dir);
    Recorded rec =
        Record(dir, {"--seed", "8", "--autoplay"}, kToMenu + "press TapToPlay\nwait 182\ndump\n");
    ASSERT_EQ(rec.run.exitCode, 0) << rec.run.stderrText;
    TempDir other;
    const auto out = dir.path() / "end.json";
    GameRun play =
        RunGame({"--replay", rec.file.string(), "--dump", out.string()}, "", other.path());
    ASSERT_EQ(play.exitCode, 0) << play.stderrText;
    const auto end = Lines(Slurp(out));
    ASSERT_EQ(end.size(), 1u);
    const vel::Json& a = rec.run.last();
    const vel::Json& b = end[0];
    EXPECT_EQ(b["run"]["frame"], a["run"]["frame"]);
    EXPECT_GT(a["modules"]["coinPlayer"].get<int>(), 100) << "the bot ran on";
    for (const char* k : {"scorePlayer", "coinPlayer", "speedGame", "xPointPlayer"})
        EXPECT_EQ(b["modules"][k], a["modules"][k]) << k;
    for (const char* k : {"hero", "track", "near", "chaser", "magnet", "worn"})
        EXPECT_EQ(b[k], a[k]) << k;
}

// Two continues bought with keys, then the offer left to run out: the replay takes the
// same continues at the same frames, in a store that has no keys at all.
TEST(Replay, ContinuesForKeysReplayInAStoreWithoutKeys) {
    TempDir dir;
    SeedPlayer(dir, {{"SaveKey", "20"}});
    const std::string crash =
        "until modules.statusGame == 5 60\nwait 1.1\npress ButtonSaveMe\nframes 2\n";
    Recorded rec = Record(dir, {"--seed", "2"},
                          kToMenu + "press TapToPlay\nuntil modules.statusGame == 2 10\n" + crash +
                              crash + "until run.running == false 120\ndump\n");
    ASSERT_EQ(rec.run.exitCode, 0) << rec.run.stderrText;
    int continues = 0;
    for (const auto& l : rec.lines) continues += l.value("c", "") == "K";
    EXPECT_EQ(continues, 2);
    EXPECT_EQ(rec.lines[0]["values"]["totalKey"], 20);

    TempDir other;
    const auto out = dir.path() / "end.json";
    GameRun play =
        RunGame({"--replay", rec.file.string(), "--dump", out.string()}, "", other.path());
    ASSERT_EQ(play.exitCode, 0) << play.stderrText;
    const auto end = Lines(Slurp(out));
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["run"]["frame"], rec.lines.back()["end"]);
    EXPECT_EQ(end[0]["modules"]["timeSaveMe"], 2);
    EXPECT_EQ(end[0]["modules"]["totalKey"], rec.run.last()["modules"]["totalKey"]);
    EXPECT_EQ(end[0]["modules"]["scorePlayer"], rec.run.last()["modules"]["scorePlayer"]);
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
        GameRun r =
            window ? RunWindowGame(args, "", prefs.path()) : RunGame(args, "", prefs.path());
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
        {"content", [](auto& l) { l[0]["content"] = "0000000000000000"; },
         "content 0000000000000000"},
        {"daily seed",
         [](auto& l) {
             l[0]["mode"] = "daily";
             l[0]["date"] = "2026-12-25";
         },
         "not the daily seed"},
        {"after the end",
         [](auto& l) {
             l.push_back({{"f", 1}, {"c", "L"}});
         },
         "after the run's end"},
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
        EXPECT_NE(e.value("error", "").find(c.reason), std::string::npos)
            << c.name << ": " << e.dump();
    }
    // --replay refuses another game's replay the same way, with exit code 2.
    std::vector<vel::Json> old = rec.lines;
    old[0]["game"] = "0.9";
    WriteLines(dir.path() / "old.replay", old);
    GameRun r = RunGame({"--replay", (dir.path() / "old.replay").string()}, "", scratch.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("recorded with game 0.9"), std::string::npos) << r.stderrText;
}

// A loopback stand-in for the leaderboard's two daily endpoints: it keeps every daily
// post's form and answers the board with two rows and the player's rank.
class DailyEndpoints {
  public:
    DailyEndpoints() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 16);
        thread_ = std::thread([this] { Serve(); });
    }
    ~DailyEndpoints() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    [[nodiscard]] std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }
    [[nodiscard]] std::vector<std::map<std::string, std::string>> posts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_;
    }

  private:
    static std::string Decode(const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                out += ' ';
            } else if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    void Serve() {
        std::vector<std::thread> workers;
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) break;
            workers.emplace_back([this, c] { Answer(c); });
        }
        for (auto& w : workers) w.join();
    }
    void Answer(int c) {
        {
            std::string req;
            char buf[65536];
            size_t want = std::string::npos;
            while (want == std::string::npos || req.size() < want) {
                const ssize_t got = ::recv(c, buf, sizeof buf, 0);
                if (got <= 0) break;
                req.append(buf, static_cast<size_t>(got));
                const auto head = req.find("\r\n\r\n");
                if (head != std::string::npos && want == std::string::npos) {
                    const auto cl = req.find("Content-Length: ");
                    want = head + 4 +
                           (cl == std::string::npos || cl > head ? 0
                                                                 : std::stoul(req.substr(cl + 16)));
                }
            }
            std::string body = "Unknown";
            int code = 404;
            const auto head = req.find("\r\n\r\n");
            std::map<std::string, std::string> form;
            if (head != std::string::npos) {
                std::stringstream fields(req.substr(head + 4));
                for (std::string kv; std::getline(fields, kv, '&');) {
                    const auto eq = kv.find('=');
                    if (eq != std::string::npos)
                        form[Decode(kv.substr(0, eq))] = Decode(kv.substr(eq + 1));
                }
            }
            if (req.rfind("POST /DailyRunPost ", 0) == 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                posts_.push_back(form);
                code = 200;
                body = "Done";
            } else if (req.rfind("POST /DailyRunTop ", 0) == 0) {
                code = 200;
                body = "Ana;Null;900\nBo;Null;700\nrank;2;700\n";
            }
            const std::string reply = "HTTP/1.1 " + std::to_string(code) +
                                      " X\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::map<std::string, std::string>> posts_;
};

std::string FromBase64(const std::string& s) {
    static const std::string abc =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char ch : s) {
        const auto p = abc.find(ch);
        if (p == std::string::npos) break;
        value = (value << 6) | static_cast<int>(p);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// The daily run from the menu: two devices on the same day get the same track whatever
// their own seed; another day another one. Its score is posted with its replay, which
// the verifier accepts as that day's run; the board shows the day's rows and the rank.
TEST(Replay, DailyRunIsTheSameTrackEverywhereAndItsPostedReplayProvesItsScore) {
    DailyEndpoints server;
    const std::string toRun =
        "press ButtonDailyRun\nframes 3\npress ButtonDailyPlay\n"
        "until modules.statusGame == 2 10\nwait 6\ndump\n";
    // Online: the board first, then the run to its end, then the results offer the best
    // run to watch (it plays in a process of its own).
    const std::string script =
        kToMenu +
        "press ButtonDailyRun\n"
        // the reply comes in real time, the game's seconds race by
        "until texts.DailyBoard.5 != null 600\ndump\npress ButtonDailyClose\n" +
        toRun +
        "until run.running == false 120\nwait 1\n"
        "press ContainHighScore\nframes 5\npress ButtonWatchBest\nframes 2\n";
    auto play = [&](const char* seed, const char* clock, bool online) {
        TempDir dir;
        SeedPlayer(dir);
        std::vector<std::string> args = {"--seed", seed, "--clock", clock};
        if (online) args.insert(args.end(), {"--server", server.base()});
        GameRun run = RunGame(args, online ? script : kToMenu + toRun, dir.path() / "prefs");
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return std::make_pair(run, Slurp(dir.path() / "prefs" / "bestdaily.replay"));
    };
    auto [a, kept] = play("1", "2026-12-25T10:00:00", true);
    auto [b, unused] = play("2", "2026-12-25T18:30:00", false);
    auto [c, unused2] = play("1", "2026-12-26T10:00:00", false);
    ASSERT_TRUE(a.dumps.size() == 2 && !b.dumps.empty() && !c.dumps.empty());
    const vel::Json& ra = a.dumps[1];
    EXPECT_EQ(ra["run"]["mode"], "daily");
    EXPECT_EQ(ra["run"]["seed"], b.dumps[0]["run"]["seed"]);
    EXPECT_EQ(ra["track"], b.dumps[0]["track"]);
    EXPECT_EQ(ra["near"], b.dumps[0]["near"]);
    EXPECT_NE(ra["run"]["seed"], c.dumps[0]["run"]["seed"]);
    EXPECT_TRUE(ra["ui"]["boosters"].empty()) << "no boosters in the daily run";

    // The post: the form the server gets, its replay that of the run.
    const auto posts = server.posts();
    ASSERT_EQ(posts.size(), 1u);
    const auto& form = posts[0];
    EXPECT_EQ(form.at("date"), "2026-12-25");
    EXPECT_FALSE(form.at("id").empty());
    const std::string replay = FromBase64(form.at("replay"));
    EXPECT_EQ(replay, kept);
    const auto lines = Lines(replay);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]["mode"], "daily");
    EXPECT_EQ(form.at("score"), std::to_string(lines.back()["score"].get<long>()));
    TempDir scratch;
    std::ofstream(scratch.path() / "daily.replay") << replay;
    GameRun v =
        RunGame({"--verify", (scratch.path() / "daily.replay").string()}, "", scratch.path());
    const vel::Json verdict = Verdict(v);
    EXPECT_EQ(verdict["ok"], true) << v.stdoutText;
    EXPECT_EQ(verdict["mode"], "daily");
    EXPECT_EQ(verdict["date"], "2026-12-25");
    EXPECT_EQ(verdict["score"], lines.back()["score"]);

    // The board as the server sent it.
    const vel::Json& board = a.dumps[0]["texts"]["DailyBoard"];
    ASSERT_TRUE(board.is_array()) << a.dumps[0]["texts"].dump();
    const std::string all = board.dump();
    EXPECT_NE(all.find("1. Ana  900"), std::string::npos) << all;
    EXPECT_NE(all.find("2. Bo  700"), std::string::npos) << all;
    EXPECT_NE(all.find(": 2  (700)"), std::string::npos) << all;
}

// The second daily run of a day has the first one beside it: a figure that starts level
// with the hero and follows the first run's lanes (here: the first kept to the middle,
// the second steps left, so the figure stays in the middle lane).
TEST(Replay, SecondDailyRunOfTheDayRunsBesideTheFirst) {
    TempDir dir;
    SeedPlayer(dir);
    const std::string toRun = kToMenu +
                              "press ButtonDailyRun\nframes 3\npress ButtonDailyPlay\n"
                              "until modules.statusGame == 2 10\n";
    const std::vector<std::string> day = {"--clock", "2026-12-25T10:00:00"};
    GameRun first = RunGame(day, toRun + "dump\nuntil run.running == false 120\nwait 1\n",
                            dir.path() / "prefs");
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    EXPECT_TRUE(first.last()["run"]["ghost"].is_null()) << "no ghost before the day's first run";
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "prefs" / "bestdaily.ghost"));

    GameRun second =
        RunGame(day, toRun + "dump\nswipe left\nwait 1.5\ndump\n", dir.path() / "prefs");
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    ASSERT_EQ(second.dumps.size(), 2u);
    const vel::Json start = second.dumps[0]["run"]["ghost"];
    const vel::Json later = second.dumps[1]["run"]["ghost"];
    ASSERT_TRUE(start.is_object() && later.is_object()) << second.dumps[0]["run"].dump();
    EXPECT_EQ(start["shown"], true);
    EXPECT_GT(start["steps"].get<int>(), 300);
    EXPECT_NEAR(start["position"][2].get<double>(), 0.0, 0.05)
        << "level with the hero at the start";
    EXPECT_NEAR(later["position"][0].get<double>(), 0.0, 0.05) << "in the middle lane";
    EXPECT_LT(second.dumps[1]["hero"]["position"][0].get<double>(), -1.0) << "the hero went left";
}

}  // namespace
}  // namespace vel::test
