// The daily mission and word against a real leaderboard server: the first fetch of a
// fresh install takes the day's records by itself, a run that collects the tokens is
// paid once, the same record is not offered again the same day, the word's letters come
// in order, and a reply with nothing usable leaves the dialogs empty.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vel::test {
namespace {

// Each script in this file starts with these two commands: it waits for the Play scene and lets
// ten more frames pass before a button is pressed. The closing newline matters, because the
// scripts are joined as plain text and the next command must start on a line of its own.
const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";
// Seeded by the two tests that play a run, so that it starts as a plain run. The other two tests
// leave the preferences empty on purpose, as a fresh install has them.
const std::map<std::string, std::string> kPastGuide = {{"SaveGameGuide", "NO"},
                                                       {"SaveBonusWinFirst", "1"}};

// Asks the server directly, without the game, so a test can compare what the game stored with the
// text the server sends. The path is given without its leading slash, which is added here. The
// status line is dropped with the headers, so a caller sees just the body and must check its form
// itself.
std::string Post(const std::string& base, const std::string& path, const std::string& body) {
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // An empty string stands for no connection, as it does below for a reply without a
        // complete header. The callers' checks on the number of fields or on the game's state then
        // fail.
        return {};
    }
    // Connection: close is what ends the receive loop below: the server closes after its reply,
    // and recv returns 0. On a connection kept alive the loop would wait on after the last byte.
    const std::string req = "POST /" + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), 0);
    std::string reply;
    char buf[4096];
    // A reply may come in several pieces, so they are gathered until recv gives 0 at the close or
    // a negative value on an error; what came before an error is kept.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // The first blank line ends the headers; the 4 skips its two CR LF pairs, so the body starts
    // right after them.
    const size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string{} : reply.substr(at + 4);
}

// Looks for the exact name in the dump's list of shown elements, so part of a name does not match.
bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A pool of one small mission and one short word, so that a run can finish both.
std::unique_ptr<LeaderboardServer> SmallPoolServer(const TempDir& dir, std::string& why) {
    // The file lies in the caller's directory, which goes away with its TempDir; the tests declare
    // that before the server, so the server is destroyed first.
    const auto file = dir.path() / "pool.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // pool is complete on disk before the server is started with it. The values are tied to the
    // tests: count 3 gives "0/3" on the panel, amount 7 gives 7 keys, and 250 coins round to 200,
    // where 251 would round to 300.
    std::ofstream(file)
        << R"({"MissionsTovi": {"kind": "mission", "records": [)"
        << R"({"id": "m-test", "item": 2, "count": 3, "reward": 1, "amount": 7}]},)"
        << R"("ChallengeTovi": {"kind": "challenge", "records": [)"
        << R"({"id": "c-test", "word": "RUN", "reward": 0, "min": 250, "max": 251}]}})";
    return LeaderboardServer::WithDaily(file.string(), why);
}

// Answers every request with the same text, as a broken server would.
class FixedReplyServer {
  public:
    // The socket listens before the thread starts, so base() is usable as soon as the constructor
    // returns: a client that connects before the first accept waits in the queue of up to 8.
    explicit FixedReplyServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // sin_port stays 0 from the braces, which lets the system choose a free port, so tests
        // running side by side do not collide.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        // getsockname fills in the port chosen by bind. It arrives in network byte order, hence
        // the ntohs.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because Serve reads the socket and the reply from its own thread.
        thread_ = std::thread([this] { Serve(); });
    }
    // Serve is usually blocked in accept. On Linux, shutting down the listening socket makes that
    // accept fail, Serve returns and join can finish. The join is needed: destroying a std::thread
    // that is still joinable terminates the process.
    ~FixedReplyServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    [[nodiscard]] std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }

  private:
    // Handles one connection at a time on the background thread, closing it before it accepts the
    // next. The mission and the word requests thus get the same text.
    void Serve() {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            // Once the destructor has shut the socket down accept gives a negative value, which is
            // the normal way out of this thread.
            if (c < 0) return;
            // Kept just to find the blank line, which may be split over two reads. Neither the
            // path nor the content changes the answer.
            std::string request;
            char buf[2048];
            // Headers, then as much body as they announce.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                // A client that hangs up or fails before the blank line must not hold the thread
                // in this loop; the code goes on to the answer and the close.
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // The length is taken from the reply itself, so the HTTP answer is well formed and
            // just its content is unusable to the game. MSG_NOSIGNAL on the send makes a client
            // that has already gone an error result instead of a SIGPIPE that would end the test
            // process.
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                "Connection: close\r\nContent-Length: " +
                std::to_string(reply_.size()) + "\r\n\r\n" + reply_;
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while Serve reads it on its own.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Starts with one empty field and adds one at each semicolon, so the count is separators plus one:
// "7;8;9" gives 3 fields, an empty text gives one empty field, and empty fields in the middle or
// at the end are kept.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// One process takes five dumps: after the automatic fetch, with the mission dialog open, after
// dropping the mission, after taking it again, and with the word dialog open. The shipped records
// may differ from day to day, so the expected values are cut from the server's own replies.
TEST(Daily, FreshInstallTakesTheDaysMissionAndWordByThemselves) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    // The server was started without a pool file: these are the shipped pools.
    const std::string mission = Post(server->base(), "GetMissions.php", "table=MissionsTovi");
    const std::string word = Post(server->base(), "GetChallenge.php", "table=ChallengeTovi");
    // These two stop the test before a field is indexed. The checks below use field 3 as the
    // number of tokens and field 5 as the reward of a mission, and field 2 as the word of a
    // challenge.
    ASSERT_EQ(Split(mission).size(), 6u) << mission;
    ASSERT_EQ(Split(word).size(), 5u) << word;

    // Nothing is seeded here: the automatic taking is checked from an empty store.
    TempDir prefs;
    // The language is fixed because the dialog's captions are compared in Russian below; the tests
    // that pass no language expect "Apply" on the same button.
    GameRun run =
        RunGame({"--server", server->base(), "--lang", "Russian"},
                kToMenu +
                    "until modules.dataMissionsUse != \"\" && "
                    "modules.dataChallengeUse != \"\" 10\ndump\n"
                    "press ButtonMissions\nwait 0.5\ndump\n"
                    // drop it, then take it again by hand
                    "press ButtonApplyCancel\nuntil daily.missions.fetching == 0 10\ndump\n"
                    "press ButtonApplyCancel\nwait 0.3\ndump\n"
                    "press ButtonClose\nwait 0.5\n"
                    "press ButtonChallenge\nwait 0.5\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 5u);
    const vel::Json& m = run.dumps[0]["modules"];
    EXPECT_EQ(m["dataMissionsUse"], mission);
    EXPECT_EQ(m["dataChallengeUse"], word);
    // Cleared once the first record has been taken. This is why the mission dropped later in the
    // same process stays an offer until the button is pressed.
    EXPECT_EQ(m["autoGetMissions"], false);
    EXPECT_EQ(m["totalItemMissions"], std::stoi(Split(mission)[3]));
    // One required entry per letter. size() counts bytes, so the two agree as long as the word is
    // made of one-byte letters.
    EXPECT_EQ(m["listTextRequire"].size(), Split(word)[2].size());
    // Accepted means stored: the next start finds them.
    const vel::Json stored = ReadPrefs(prefs.path());
    // Just the presence of the keys is checked; that a stored state is honoured by a new process
    // is shown by the next test.
    EXPECT_TRUE(stored.contains("SaveDataMissions"));
    EXPECT_TRUE(stored.contains("SaveDataChallenge"));

    const vel::Json& box = run.dumps[1];
    EXPECT_TRUE(Shown(box, "MissionsBox"));
    EXPECT_EQ(box["daily"]["missions"]["offered"], true);
    EXPECT_EQ(box["daily"]["missions"]["numRequire"], "x" + Split(mission)[3]);
    EXPECT_EQ(box["daily"]["missions"]["numResult"], "x" + Split(mission)[5]);
    EXPECT_EQ(box["daily"]["missions"]["title"], "ЗАДАНИЯ");
    EXPECT_EQ(box["daily"]["missions"]["button"], "Отмена");  // an active mission can be dropped
    // Dropped: nothing active, the same record offered again at once, no longer taken
    // by itself in this process.
    const vel::Json& dropped = run.dumps[2];
    // The record has moved from the one in use to the one on offer, and the same button now reads
    // "apply" in place of "cancel".
    EXPECT_EQ(dropped["modules"]["dataMissionsUse"], "");
    EXPECT_EQ(dropped["modules"]["dataMissionsNew"], mission);
    EXPECT_EQ(dropped["daily"]["missions"]["offered"], true);
    EXPECT_EQ(dropped["daily"]["missions"]["button"], "Применить");
    EXPECT_EQ(run.dumps[3]["modules"]["dataMissionsUse"], mission);
    EXPECT_EQ(run.dumps[3]["daily"]["missions"]["button"], "Отмена");
    const vel::Json& challenge = run.dumps[4];
    // The first dialog was closed by the script before the second was opened, so finding both here
    // would mean that ButtonClose did nothing.
    EXPECT_FALSE(Shown(challenge, "MissionsBox"));
    EXPECT_TRUE(Shown(challenge, "ChallengeBox"));
    EXPECT_EQ(challenge["daily"]["challenge"]["word"], Split(word)[2]);
}

// Three processes share one preferences directory and differ in their clock: 10:00 and 23:40 on
// one day, then 00:10 on the next. The finished record has to be remembered across the restart,
// and the change of date has to free it.
TEST(Daily, CollectedTokensCompleteTheMissionPayOnceAndAreNotOfferedAgainThatDay) {
    TempDir pool;
    std::string why;
    auto server = SmallPoolServer(pool, why);
    ASSERT_TRUE(server) << why;
    // The record's full text as the server sends it; the game stores it unchanged, so it can be
    // compared as one string.
    const std::string record = Post(server->base(), "GetMissions.php", "table=MissionsTovi");
    TempDir prefs;
    SeedPrefs(prefs, kPastGuide);
    // The fixed clock keeps the date from changing during the run and makes the later starts fall
    // on a known day. Automatic play and the seed are added for the first process, the one that
    // has to collect tokens.
    const std::vector<std::string> day = {"--server", server->base(), "--clock",
                                          "2026-12-25T10:00:00"};
    std::vector<std::string> play = day;
    play.insert(play.end(), {"--autoplay", "--seed", "3"});
    GameRun run = RunGame(play,
                          kToMenu +
                              "until modules.dataMissionsUse != \"\" 10\npress TapToPlay\n"
                              "until modules.statusGame == 2 10\ndump\n"
                              "until modules.runItemMissions == 1 90\ndump\n"
                              "until modules.dataMissionsUse == \"\" 90\ndump\nwait 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    // The heads-up panel is up from the start of the run and counts each token.
    EXPECT_EQ(run.dumps[0]["daily"]["panelMissions"]["shown"], true);
    // The 3 is the count from the small pool. The second dump is taken as soon as runItemMissions
    // reaches 1, which gives "1/3".
    EXPECT_EQ(run.dumps[0]["daily"]["panelMissions"]["text"], "0/3");
    EXPECT_EQ(run.dumps[1]["daily"]["panelMissions"]["text"], "1/3");
    // Complete: 7 keys once, the reward panel shows them, the panel goes.
    const vel::Json& done = run.dumps[2];
    EXPECT_EQ(done["modules"]["totalKey"], 7);
    // The completed record is kept here when the one in use is cleared; the two later starts are
    // compared with the same text.
    EXPECT_EQ(done["modules"]["dataMissionsOld"], record);
    EXPECT_EQ(done["daily"]["panelMissions"]["shown"], false);
    EXPECT_EQ(done["daily"]["panelBonus"]["shown"], true);
    EXPECT_EQ(done["daily"]["panelBonus"]["texts"][1], "x7");
    // Running on pays nothing more: the mission's tokens are gone from the track.
    const vel::Json& later = run.dumps[3];
    EXPECT_EQ(later["modules"]["totalKey"], 7);
    EXPECT_EQ(later["modules"]["statusGame"], 2) << "the run should still be going";
    // Type 13 is the mission's token on the track. An empty list would pass as well, so the check
    // above that the run is still going gives this one its meaning.
    for (const auto& item : later["near"]["items"]) EXPECT_NE(item["type"], 13);

    // Later the same local day the server still offers the record: nothing new.
    std::vector<std::string> evening = {"--server", server->base(), "--clock",
                                        "2026-12-25T23:40:00"};
    GameRun again = RunGame(
        evening,
        kToMenu + "until daily.missions.fetching == 0 10\npress ButtonMissions\nwait 0.5\ndump\n",
        prefs.path());
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    // The script waited for the fetch to end, so the empty value is the game's decision about the
    // reply and not a dump taken too early.
    EXPECT_EQ(again.last()["modules"]["dataMissionsUse"], "");
    EXPECT_EQ(again.last()["daily"]["missions"]["noContent"], true);
    EXPECT_EQ(again.last()["daily"]["missions"]["button"], "Apply");
    // Past local midnight it is offered again and taken at the first fetch.
    std::vector<std::string> tomorrow = {"--server", server->base(), "--clock",
                                         "2026-12-26T00:10:00"};
    GameRun next = RunGame(tomorrow, kToMenu + "until modules.dataMissionsUse != \"\" 10\ndump\n",
                           prefs.path());
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    // No button is pressed in this start: the automatic taking works again in a new process,
    // unlike after the drop in the first test.
    EXPECT_EQ(next.last()["modules"]["dataMissionsUse"], record);
}

// The run is sampled instead of stopped at chosen moments. Each dump is checked against the one
// before it, so a letter out of order or a lost one shows at the look where it happens.
TEST(Daily, TheWordsLettersComeInOrderAndTheWordPays) {
    TempDir pool;
    std::string why;
    auto server = SmallPoolServer(pool, why);
    ASSERT_TRUE(server) << why;
    TempDir prefs;
    SeedPrefs(prefs, kPastGuide);
    // Built up as text, since the number of dumps is large: 180 looks half a second apart cover 90
    // seconds, well within the 200 given to --seconds.
    std::string script = kToMenu +
                         "until modules.dataChallengeUse != \"\" 10\npress TapToPlay\n"
                         "until modules.statusGame == 2 10\n";
    // A look every half second until the word is done.
    for (int i = 0; i < 180; ++i) script += "wait 0.5\ndump\n";
    GameRun run =
        RunGame({"--server", server->base(), "--autoplay", "--seed", "3", "--seconds", "200"},
                script, prefs.path());
    ASSERT_FALSE(run.dumps.empty()) << run.stderrText;
    const std::vector<std::string> word = {"R", "U", "N"};
    // The number of letters at the previous look. It may stay or grow from one dump to the next.
    size_t collected = 0;
    bool sawLetter = false, sawPanel = false;
    // -1 means that the word is not complete yet. It makes the check of the payment run once, at
    // the first dump with three letters, and it makes the last check fail if that dump never
    // comes.
    int coinsAtEnd = -1;
    for (const vel::Json& d : run.dumps) {
        const auto& have = d["modules"]["listTextColect"];
        // Must come before the loop, which indexes the expected word: a fourth letter would read
        // past its end.
        ASSERT_LE(have.size(), word.size());
        for (size_t i = 0; i < have.size(); ++i) EXPECT_EQ(have[i], word[i]);
        ASSERT_GE(have.size(), collected) << "collected letters are never lost in a run";
        collected = have.size();
        for (const auto& item : d["near"]["items"]) {
            // Type 14 is the word's letter token; other items nearby carry no letter to compare.
            if (item["type"] != 14) continue;
            sawLetter = true;
            // A token shows a letter still to come, never one already taken.
            const std::string letter = item["letter"];
            // find gives the end for a letter outside the word, so the position becomes 3 and the
            // check fails; R, U and N give 0, 1 and 2.
            const auto at = std::find(word.begin(), word.end(), letter) - word.begin();
            EXPECT_LT(at, 3) << letter;
        }
        const auto& panel = d["daily"]["panelChallenge"];
        // Looked at with exactly one letter taken, when the panel has to show both colours: the
        // first letter as taken and the second as still to come.
        if (collected == 1 && panel["shown"] == true) {
            sawPanel = true;
            ASSERT_EQ(panel["letters"].size(), 3u);
            EXPECT_EQ(panel["letters"][0]["color"], "#ffeb04ff");  // taken: yellow
            EXPECT_EQ(panel["letters"][1]["color"], "#002846ff");  // to come: dark blue
            EXPECT_EQ(panel["letters"][1]["text"], "U");
        }
        if (collected == word.size() && coinsAtEnd < 0) {
            // The full list of letters is still there at this look, while the record in use is
            // already cleared and the bonus panel shows the sum paid.
            coinsAtEnd = d["modules"]["totalCoin"];
            EXPECT_EQ(d["modules"]["dataChallengeUse"], "");
            EXPECT_EQ(d["daily"]["panelBonus"]["texts"][1], "x200");
        }
    }
    EXPECT_TRUE(sawLetter);
    EXPECT_TRUE(sawPanel);
    // 250 coins drawn, paid in whole hundreds with halves to the even hundred.
    EXPECT_EQ(coinsAtEnd, 200) << "the word was not completed";
}

// Two kinds of bad answer get the same treatment: a real server whose pools are empty, and a reply
// of three fields where a mission has six and a word five.
TEST(Daily, NullOrBrokenRepliesLeaveTheDialogsEmpty) {
    TempDir pool;
    const auto file = pool.path() / "empty.json";
    std::ofstream(file) << R"({"MissionsTovi": {"kind": "mission", "records": []},)"
                        << R"("ChallengeTovi": {"kind": "challenge", "records": []}})";
    std::string why;
    auto empty = LeaderboardServer::WithDaily(file.string(), why);
    ASSERT_TRUE(empty) << why;
    FixedReplyServer broken("7;8;9");
    // Each server gets a fresh preferences directory, so the second pass cannot profit from the
    // first. The address is added to the messages to tell which of the two failed.
    for (const std::string& base : {empty->base(), broken.base()}) {
        TempDir prefs;
        // Both fetches must have ended before the dialog is opened, or it could be dumped while a
        // reply is still on its way.
        GameRun run =
            RunGame({"--server", base},
                    kToMenu +
                        "until daily.missions.fetching == 0 && daily.challenge.fetching == 0 10\n"
                        "press ButtonMissions\nwait 0.5\ndump\n"
                        "press ButtonApplyCancel\nwait 1\npress ButtonChallenge\n"
                        "wait 0.5\ndump\n",
                    prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.dumps.size(), 2u);
        const vel::Json& m = run.dumps[0];
        EXPECT_EQ(m["modules"]["dataMissionsUse"], "") << base;
        // The unusable text must not be kept as an offer either, or the button would take it.
        EXPECT_EQ(m["modules"]["dataMissionsNew"], "") << base;
        EXPECT_EQ(m["daily"]["missions"]["noContent"], true) << base;
        EXPECT_EQ(m["daily"]["missions"]["offered"], false) << base;
        EXPECT_EQ(m["daily"]["missions"]["button"], "Apply") << base;
        // With nothing offered the button closes the dialog.
        const vel::Json& c = run.dumps[1];
        EXPECT_FALSE(Shown(c, "MissionsBox")) << base;
        EXPECT_TRUE(Shown(c, "ChallengeBox")) << base;
        EXPECT_EQ(c["modules"]["dataChallengeUse"], "") << base;
        EXPECT_EQ(c["daily"]["challenge"]["noContent"], true) << base;
    }
}

}  // namespace
}  // namespace vel::test
