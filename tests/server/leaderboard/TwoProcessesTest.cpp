// Two velmora-server processes on one database, posted to at once: the best-score rule and the
// race counters hold across processes, and both serve the same ranking.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

// One server process on the shared database.
test::ServerProcess Start(const std::string& db, const std::filesystem::path& config) {
    // Returned without a copy or move, which ServerProcess forbids; the object is built directly
    // in the caller's variable.
    return test::ServerProcess({"--listen", "127.0.0.1:0", "--db", db, "--config", config.string(),
                                "--threads", "2", "--log-level", "warn"});
}

class TwoProcessesTest : public ::testing::TestWithParam<std::string> {};

// Eight threads send 320 posts in all, spread over 12 devices and both servers, while the test
// keeps its own tally. The rows in the database and the list each server returns are then compared
// with that tally.
TEST_P(TwoProcessesTest, ConcurrentPostsThroughBothKeepEachDevicesBest) {
    test::TempDir dir;
    std::string skip;
    std::string url;
    // The test's own store creates the empty database and yields the URL for the servers; later it
    // reads the rows directly, past both servers.
    auto store = test::OpenEmptyStore(GetParam(), dir, skip, &url);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    ASSERT_TRUE(store);
    const auto config = dir.path() / "server.toml";
    // All posts come from one address, so the limits are set to zero to let every one through.
    std::ofstream(config) << "[rate]\ndevice_posts_per_minute = 0\naddress_posts_per_minute = 0\n";
    // Declared after `dir` and `store`, so both processes stop before either of those is
    // destroyed.
    test::ServerProcess a = Start(url, config);
    test::ServerProcess b = Start(url, config);
    ASSERT_NE(a.port, 0) << "first server did not start";
    ASSERT_NE(b.port, 0) << "second server did not start";

    constexpr int kDevices = 12;
    constexpr int kThreads = 8;
    constexpr int kPostsPerThread = 40;
    struct Expected {
        std::int64_t best = 0;
        std::int64_t wins = 0;
    };
    std::map<int, Expected> expected;
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop changes it; the rest is taken by reference and outlives
        // the threads, which are joined below.
        threads.emplace_back([&, t] {
            // A fixed seed per thread makes the same posts on every run; only their interleaving
            // varies.
            std::mt19937 rng(static_cast<unsigned>(t) * 7919U + 1U);
            for (int i = 0; i < kPostsPerThread; ++i) {
                const int device = static_cast<int>(rng() % kDevices);
                const std::int64_t score = rng() % 100000;
                const int win = static_cast<int>(rng() % 2);
                // Each thread alternates between the servers, and odd threads begin with the
                // second, so one device's posts arrive through both.
                const std::uint16_t port = (i + t) % 2 == 0 ? a.port : b.port;
                const auto r = test::Request(
                    port, "POST", "/PostScoreCV.php",
                    "table=useCorvane&idUser=dev-" + std::to_string(device) + "&name=P" +
                        std::to_string(device) + "&avatar=Null&score=" + std::to_string(score) +
                        "&country=DE&win=" + std::to_string(win) + "&lose=0&fail=0");
                if (r.status != 200 || r.body != "Done") {
                    ++failures;
                    continue;
                }
                // Locked only after the answer, so the requests themselves overlap. The order of
                // tallying does not matter, since maximum and sum come out the same either way.
                const std::lock_guard lock(mutex);
                Expected& e = expected[device];
                e.best = std::max(e.best, score);
                e.wins += win;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(failures.load(), 0);

    std::vector<std::pair<std::int64_t, std::string>> ranking;
    for (const auto& [device, e] : expected) {
        const auto row = store->FindDevice("useCorvane", "dev-" + std::to_string(device));
        ASSERT_TRUE(row && *row) << "dev-" << device;
        EXPECT_EQ((*row)->row.score, e.best) << "dev-" << device;
        EXPECT_EQ((*row)->row.win, e.wins) << "dev-" << device;
        ranking.emplace_back(e.best, "P" + std::to_string(device));
    }
    // Sorting through reverse iterators puts the highest score first; equal scores would fall in
    // descending name order, compared as text, with P9 before P10.
    std::sort(ranking.rbegin(), ranking.rend());
    std::string want;
    for (const auto& [score, name] : ranking) {
        // Newlines go between entries only, as in "P3;Null;900" then "P7;Null;850", with none at
        // the end. The 12 devices fit within the limit of 30 requested below.
        want += (want.empty() ? "" : "\n") + name + ";Null;" + std::to_string(score);
    }
    // Both processes serve the one ranking (each read its own cache after its own posts, and
    // a second later every post of the other process shows too).
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    for (const std::uint16_t port : {a.port, b.port}) {
        EXPECT_EQ(test::Request(port, "POST", "/GetScoreCountryCV.php",
                                "table=useCorvane&limit=30&country=DE")
                      .body,
                  want);
    }
    store->Close();
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoProcessesTest, ::testing::ValuesIn(test::Backends()));

}  // namespace
}  // namespace vel::leaderboard
