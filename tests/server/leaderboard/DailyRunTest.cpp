// Daily runs over loopback: each post's replay goes through real verifier processes (the
// test stand-in, which answers what its replay tells it) before the score enters the board.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "server/leaderboard/DailyPool.hpp"
#include "server/leaderboard/DailyRunInput.hpp"
#include "server/leaderboard/HttpServer.hpp"
#include "server/leaderboard/LeaderboardService.hpp"
#include "server/leaderboard/RankingCache.hpp"
#include "server/leaderboard/TestSupport.hpp"
#include "server/leaderboard/VerifierPool.hpp"

namespace vel::leaderboard {
namespace {

using test::Request;
using test::Response;

// Turns each three bytes into four characters and pads the rest with '='. "daily" has five bytes:
// "dai" becomes "ZGFp" and "ly" becomes "bHk=".
std::string Base64(std::string_view bytes) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as an addition because size() is unsigned: size() - 2 would wrap round to a huge
    // number for texts shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes above 0x7F from being sign-extended where char is signed, which
        // would spill ones into the higher bits of the group.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) {
            out.push_back(kAlphabet[(v >> s) & 63]);
        }
    }
    // One byte left over gives two characters and "==", two give three characters and "=". A lone
    // 'A' (0x41) becomes "QQ==".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += i + 1 < bytes.size() ? std::string(1, kAlphabet[(v >> 6) & 63]) + "=" : "==";
    }
    return out;
}

// As a form carries it: '+', '/' and '=' escaped.
std::string FormEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Left bare, a '+' would be decoded as a space and the Base64 text would arrive changed.
        if (c == '+') {
            out += "%2B";
        } else if (c == '/') {
            out += "%2F";
        } else if (c == '=') {
            out += "%3D";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Each test calls Start() itself, so it can choose the number of verifiers, the queue and the time
// limit, or change the settings, before the server runs. The tests are repeated for each backend
// listed at the end.
class DailyRunTest : public test::ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Days are counted in UTC, and both dates are fixed once for the whole test.
        const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        today = FormatDay(now);
        yesterday = FormatDay(now - std::chrono::days(1));
    }

    void Start(std::size_t verifiers = 2, std::size_t queue = 8,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        VerifierPool::Options options;
        options.program = VELMORA_TEST_VERIFIER;
        options.workers = verifiers;
        options.queue = queue;
        options.timeout = timeout;
        pool = std::make_unique<VerifierPool>(options);
        // The qualified name is needed: a plain Start() would find this method again and recurse.
        // The pool is made first, so it is there when the server takes its first post.
        ServerFixture::Start();
    }

    // Takes the replay as plain bytes and does the Base64 and form escaping itself. The id and
    // name go in as they are, so they must not hold characters with a meaning in a form. The call
    // blocks until the server answers, which is why tests with a hanging verifier run it in a
    // thread of its own.
    Response Post(const std::string& id, std::int64_t score, const std::string& date,
                  const std::string& replay, const std::string& name = "Ann") {
        return Request(port, "POST", "/lb/DailyRunPost",
                       "id=" + id + "&name=" + name +
                           "&country=DE&avatar=Null&score=" + std::to_string(score) +
                           "&date=" + date + "&replay=" + FormEscape(Base64(replay)));
    }

    // The answer has one "name;avatar;score" row for each run shown, best first, then
    // "rank;place;score" for the asking device. A device without a run that day gets "rank;0;0".
    std::string Top(const std::string& date, const std::string& id) {
        return Request(port, "POST", "/lb/DailyRunTop", "date=" + date + "&id=" + id).body;
    }

    // Asks up to 500 times with 10 ms between, so about five seconds at the least before it gives
    // up and returns false.
    template <typename Pred>
    static bool WaitFor(Pred pred) {
        for (int i = 0; i < 500; ++i) {
            if (pred()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string today;
    std::string yesterday;
};

TEST_P(DailyRunTest, ProvedRunsFormTheBoardOfTheirDay) {
    Start();
    EXPECT_EQ(Top(today, "dev-a"), "rank;0;0");
    const auto run = [&](std::int64_t score, const std::string& date) {
        return "daily " + date + " " + std::to_string(score);
    };
    EXPECT_EQ(Post("dev-a", 500, today, run(500, today)).body, "Done");
    EXPECT_EQ(Post("dev-b", 800, today, run(800, today), "Bo").body, "Done");
    // A weaker run later in the day leaves the device's best in place.
    EXPECT_EQ(Post("dev-a", 300, today, run(300, today)).body, "Done");
    // Yesterday's run, sent after midnight, goes to yesterday's board only.
    EXPECT_EQ(Post("dev-c", 900, yesterday, run(900, yesterday), "Cy").body, "Done");

    EXPECT_EQ(Top(today, "dev-a"), "Bo;Null;800\nAnn;Null;500\nrank;2;500");
    EXPECT_EQ(Top(today, "dev-b"), "Bo;Null;800\nAnn;Null;500\nrank;1;800");
    EXPECT_EQ(Top(today, "dev-c"), "Bo;Null;800\nAnn;Null;500\nrank;0;0");
    EXPECT_EQ(Top(yesterday, "dev-c"), "Cy;Null;900\nrank;1;900");
    // GET with a query reads the same board.
    EXPECT_EQ(Request(port, "GET", "/lb/DailyRunTop?date=" + yesterday + "&id=dev-c").body,
              "Cy;Null;900\nrank;1;900");
    // Runs of 500, 800, 300 and 900 were all proved. The 300 counts too, though it left the board
    // as it was.
    EXPECT_EQ(metrics.verifyResults(VerifyResult::verified), 4U);
    // The score boards of the other endpoints are untouched.
    EXPECT_EQ(Request(port, "POST", "/lb/GetScoreCV.php", "table=useCorvane").body, "null");

    // The board holds the 30 best, best first.
    for (int i = 0; i < 32; ++i) {
        const std::string id = "many-" + std::to_string(i);
        ASSERT_EQ(Post(id, 1000 + i, today, run(1000 + i, today)).body, "Done") << id;
    }
    const std::string board = Top(today, "dev-a");
    // Thirty rows each end in a newline and the rank line after them has none, so thirty newlines
    // mean thirty rows.
    EXPECT_EQ(std::count(board.begin(), board.end(), '\n'), 30) << board;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // best score, 1000 + 31, is in the first row.
    EXPECT_EQ(board.rfind("Ann;Null;1031\n", 0), 0U) << board;
    // The rank is counted past the rows shown: the 32 new runs and Bo's 800 are ahead of this
    // device's 500, which puts it at 34.
    EXPECT_NE(board.find("\nrank;34;500"), std::string::npos) << board;
}

TEST_P(DailyRunTest, RunsTheReplayDoesNotProveAreRefusedAndCounted) {
    Start();
    struct Case {
        const char* what;
        std::string replay;
        std::int64_t sent;
        std::string date;
        VerifyResult reason;
    };
    const Case cases[] = {
        {"edited score", "daily " + today + " 500", 501, today, VerifyResult::mismatch},
        {"another day's track", "daily " + yesterday + " 500", 500, today, VerifyResult::mismatch},
        {"not a daily run", "endless " + today + " 500", 500, today, VerifyResult::mismatch},
        {"refused replay", "refuse", 500, today, VerifyResult::invalid},
        {"verifier crash", "crash", 500, today, VerifyResult::crash},
        {"garbage answer", "garbage", 500, today, VerifyResult::crash},
    };
    // The player gets the same status and text whatever the cause; the causes are told apart only
    // in the metrics checked below.
    for (const Case& c : cases) {
        const Response r = Post("dev-x", c.sent, c.date, c.replay);
        EXPECT_EQ(r.status, 422U) << c.what;
        EXPECT_EQ(r.body, "Refused") << c.what;
    }
    EXPECT_EQ(Top(today, "dev-x"), "rank;0;0");
    EXPECT_EQ(metrics.verifyResults(VerifyResult::verified), 0U);
    EXPECT_EQ(metrics.verifyResults(VerifyResult::mismatch), 3U);
    EXPECT_EQ(metrics.verifyResults(VerifyResult::invalid), 1U);
    // An answer that can't be understood is counted together with a verifier that crashed.
    EXPECT_EQ(metrics.verifyResults(VerifyResult::crash), 2U);
    const std::string text = Request(port, "GET", "/metrics").body;
    EXPECT_NE(text.find("velmora_daily_runs_refused_total{reason=\"mismatch\"} 3"),
              std::string::npos);
    // The time of each verification is recorded whether or not the run was proved, so six posts
    // give six samples.
    EXPECT_NE(text.find("velmora_daily_verify_seconds_count 6"), std::string::npos);
}

TEST_P(DailyRunTest, HangingVerifierIsKilledAtItsLimitWhileTheServerServes) {
    Start(1, 4, std::chrono::milliseconds(1500));
    const std::string pidFile = (dir.path() / "hang.pid").string();
    // The post gets no answer until the verifier is killed, so it has to wait in another thread
    // while this one goes on reading from the server.
    auto hung = std::async(std::launch::async,
                           [&] { return Post("dev-h", 100, today, "hang " + pidFile); });
    // The file gets its content from the hanging verifier, so a first character to read means the
    // process has started. A file that does not exist yet also reads as EOF and just keeps the
    // wait going.
    ASSERT_TRUE(WaitFor([&] { return std::ifstream(pidFile).peek() != EOF; }));
    // The verifier hangs; reads go on.
    EXPECT_EQ(Request(port, "GET", "/healthz").body, "ok");
    EXPECT_EQ(Top(today, "dev-h"), "rank;0;0");
    // The post is still unanswered after both reads, which shows that they were served during the
    // hang and not after it.
    EXPECT_EQ(hung.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    const Response r = hung.get();
    EXPECT_EQ(r.status, 422U);
    EXPECT_EQ(metrics.verifyResults(VerifyResult::timeout), 1U);
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    // Killed and reaped: not even a zombie is left.
    errno = 0;
    // Signal 0 delivers nothing and only asks whether the process exists. A killed child that has
    // not been waited for still exists, so ESRCH is given only once it has been reaped.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The next run is verified as usual.
    EXPECT_EQ(Post("dev-h", 100, today, "daily " + today + " 100").body, "Done");
}

// With one worker and one place in the queue, the first post is running, the second waits and the
// third has nowhere to go.
TEST_P(DailyRunTest, FullQueueAnswers429) {
    Start(1, 1, std::chrono::milliseconds(1500));
    const std::string first = (dir.path() / "1.pid").string();
    auto running =
        std::async(std::launch::async, [&] { return Post("dev-1", 1, today, "hang " + first); });
    // The first replay must have left the queue before the second is sent; otherwise it could
    // still hold the only place and the second would be turned away instead of waiting.
    ASSERT_TRUE(WaitFor([&] { return pool->running() == 1; }));
    auto waiting = std::async(std::launch::async, [&] {
        return Post("dev-2", 1, today, "hang " + (dir.path() / "2.pid").string());
    });
    ASSERT_TRUE(WaitFor([&] { return pool->waiting() == 1; }));
    const Response full = Post("dev-3", 7, today, "daily " + today + " 7");
    EXPECT_EQ(full.status, 429U);
    EXPECT_EQ(metrics.verifyQueueFullCount(), 1U);
    // Both hanging runs end at their time limit, one after the other, which frees the worker and
    // the queue.
    EXPECT_EQ(running.get().status, 422U);
    EXPECT_EQ(waiting.get().status, 422U);
    // The post that was turned away can be sent again unchanged and is then accepted.
    EXPECT_EQ(Post("dev-3", 7, today, "daily " + today + " 7").body, "Done");
}

TEST_P(DailyRunTest, LimitsAndMalformedFields) {
    // Must be set before Start(), so that the server runs with this limit from its beginning.
    settings.maxReplayBytes = 40000;
    Start();
    // A replay at the limit passes, though its body is over the general body limit.
    const std::string run = "daily " + today + " 42 ";
    // Fills the replay up to exactly the limit. The space at the end of the run text keeps the
    // score 42 apart from the filler.
    const std::string big = run + std::string(settings.maxReplayBytes - run.size(), '~');
    // 40000 bytes become 53336 Base64 characters. This guards the test itself: if the general
    // limit were raised above that, the post would no longer show that this endpoint has a larger
    // one.
    ASSERT_GT(Base64(big).size(), settings.bodyLimit);
    EXPECT_EQ(Post("dev-big", 42, today, big).body, "Done");
    EXPECT_EQ(Post("dev-big", 42, today, big + "~").status, 413U);
    // A body over this endpoint's own limit is refused on its header.
    const std::string header =
        "POST /lb/DailyRunPost HTTP/1.1\r\nHost: x\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(BodyLimitFor(settings, "/lb/DailyRunPost") + 1) + "\r\n\r\n";
    // Only the header is sent and no body follows, so the refusal rests on the announced length
    // alone, one byte over the limit.
    EXPECT_NE(test::RawExchange(port, header).find("HTTP/1.1 413"), std::string::npos);

    const std::string replay = "&replay=" + FormEscape(Base64("daily " + today + " 5"));
    const std::string good = "id=d1&name=A&country=DE&avatar=Null&score=5";
    // Two days back is too old, while yesterday is still taken, as the first test shows.
    const std::string old =
        FormatDay(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                  std::chrono::days(2));
    // These are refused for their form, before any score is compared. "%21" is '!', which Base64
    // does not use, and "QQ%3D%3DQQ%3D%3D" decodes to "QQ==QQ==", with padding in the middle. The
    // date 2026-02-30 has the right shape but is no day of the calendar.
    const struct {
        std::string body;
        unsigned status;
    } cases[] = {
        {good + "&date=" + today.substr(0, 8) + "1" + replay, 400},  // a short date
        {good + "&date=" + today + "x" + replay, 400},
        {good + "&date=2026-02-30" + replay, 400},
        {good + "&date=" + old + replay, 400},
        {good + "&date=" + today, 400},
        {good + "&date=" + today + "&replay=%21%21%21%21", 400},
        {good + "&date=" + today + "&replay=QQ%3D%3DQQ%3D%3D", 400},
        {"id=&name=A&score=5&date=" + today + replay, 400},
        {"id=d1&name=A&score=-5&date=" + today + replay, 400},
        {"id=d1&score=5&date=" + today + replay, 400},
    };
    for (const auto& c : cases) {
        const Response r = Request(port, "POST", "/lb/DailyRunPost", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_NE(r.status, 200U) << c.body;
    }
    // Posting a run needs POST, unlike reading the board, which also works with GET.
    EXPECT_EQ(Request(port, "GET", "/lb/DailyRunPost?" + good).status, 405U);
    EXPECT_EQ(Request(port, "POST", "/lb/DailyRunTop", "date=today&id=d1").status, 400U);
    EXPECT_EQ(Request(port, "POST", "/lb/DailyRunTop", "date=" + today).status, 400U);
    // None of the refused posts left a row; the one run shown is the 42 from the replay at the
    // limit.
    EXPECT_EQ(Top(today, "d1"), "Ann;Null;42\nrank;0;0");

    // Without verifiers no daily run is taken.
    service->setVerifier(nullptr);
    // The same fields with a fitting replay, so the 503 comes from the missing verifier and not
    // from the form.
    EXPECT_EQ(Request(port, "POST", "/lb/DailyRunPost", good + "&date=" + today + replay).status,
              503U);
}

// A server that stops does not wait out a verifier's whole time limit.
TEST(VerifierPool, CloseKillsRunningVerifiersAndAnswersEveryReplay) {
    const test::TempDir dir;
    VerifierPool::Options options;
    options.program = VELMORA_TEST_VERIFIER;
    options.workers = 1;
    options.queue = 4;
    // Twice the 30 seconds checked below, so a verifier that merely ran into its limit could not
    // pass for one killed by the close.
    options.timeout = std::chrono::milliseconds(60000);
    VerifierPool pool(options);
    const std::string pidFile = (dir.path() / "hang.pid").string();
    std::promise<VerifyOutcome> hung;
    std::promise<VerifyOutcome> waiting;
    ASSERT_TRUE(pool.Submit("hang " + pidFile, [&](VerifyOutcome o) { hung.set_value(o); }));
    // The only worker is held by the hanging replay, so this one stays in the queue until the
    // close.
    ASSERT_TRUE(pool.Submit("daily 2026-01-01 5", [&](VerifyOutcome o) { waiting.set_value(o); }));
    // Waits until the verifier has written its process id; closing earlier might leave no running
    // process to check.
    for (int i = 0; i < 500 && std::ifstream(pidFile).peek() == EOF; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    pool.Close();
    const VerifyOutcome first = hung.get_future().get();
    EXPECT_EQ(first.kind, VerifyOutcome::Kind::unavailable);
    EXPECT_LT(first.seconds, 30.0);  // killed, not timed out
    // The waiting replay never ran, yet its callback is still called, so whoever sent it is not
    // left without an answer.
    EXPECT_EQ(waiting.get_future().get().kind, VerifyOutcome::Kind::unavailable);
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // After the close nothing runs; a late replay is answered at once.
    std::optional<VerifyOutcome> late;
    // True here means that the callback gets an answer, not that the replay will be verified. It
    // is called before Submit returns, so the plain local can be read straight away.
    EXPECT_TRUE(pool.Submit("daily 2026-01-01 5", [&](VerifyOutcome o) { late = o; }));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->kind, VerifyOutcome::Kind::unavailable);
}

// Verifiers read players' files: the server's secrets stay with the server.
TEST(VerifierPool, VerifiersSeeTheGameDataFolderButNotTheDatabasePassword) {
    // Set for this test only; whatever the environment held comes back after it.
    struct Env {
        std::string name;
        std::optional<std::string> before;
        // The old value is copied into a string because the pointer from getenv may no longer hold
        // it after setenv.
        Env(const char* n, const char* value) : name(n) {
            if (const char* old = std::getenv(n)) {
                before = old;
            }
            ::setenv(n, value, 1);
        }
        // A variable that was not set before is removed again, which is different from leaving it
        // set to an empty text.
        ~Env() {
            if (before) {
                ::setenv(name.c_str(), before->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    };
    const Env password("PGPASSWORD", "not-for-verifiers");
    const Env data("VELMORA_DATA_DIR", VELMORA_SOURCE_DIR "/data");
    VerifierPool::Options options;
    options.program = VELMORA_TEST_VERIFIER;
    EXPECT_EQ(VerifierPool::RunOnce(options, "env PGPASSWORD").kind, VerifyOutcome::Kind::played);
    const VerifyOutcome seen = VerifierPool::RunOnce(options, "env VELMORA_DATA_DIR");
    EXPECT_EQ(seen.kind, VerifyOutcome::Kind::refused);
    EXPECT_EQ(seen.error, "saw VELMORA_DATA_DIR");
}

// Runs each DailyRunTest once for every backend. The VerifierPool tests above use no board and run
// once.
INSTANTIATE_TEST_SUITE_P(Backends, DailyRunTest, ::testing::ValuesIn(test::Backends()));

}  // namespace
}  // namespace vel::leaderboard
