// Both storage backends: best score kept, latest profile, counters, ranking order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

using test::SubmitAndWait;

// Runs the same checks against each storage backend through the ScoreStore interface. Post builds
// a score with a receive time chosen by the test, SubmitAndWait sends it and returns its status
// once it is known, and the read methods then show what was kept. The fixture opens an empty store
// for each test, so no rows carry over. Times are plain small numbers because only their order
// matters here.
ScorePost Post(std::string device, std::int64_t score, std::int64_t at, std::string country = "DE",
               std::string name = "") {
    ScorePost p;
    p.table = "useCorvane";
    p.device = std::move(device);
    // Reads p.device, not the device parameter, which was moved from on the line above.
    p.name = name.empty() ? p.device : std::move(name);
    p.avatar = "Null";
    p.country = std::move(country);
    p.score = score;
    p.receivedAtUs = at;
    return p;
}

std::vector<std::string> Names(const std::vector<RankRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        out.push_back(r.name);
    }
    return out;
}

class ScoreStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string skip;
        store = test::OpenEmptyStore(GetParam(), dir, skip);
        // A backend that cannot be used here reports a reason in skip, and the test is skipped; a
        // null store without a reason is a failure.
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        // TearDown also runs after a skip, when there may be no store to close.
        if (store) {
            store->Close();
        }
    }
    // Declared before the store, so it is destroyed after it and the directory outlives any
    // database file in it.
    test::TempDir dir;
    std::unique_ptr<ScoreStore> store;
};

TEST_P(ScoreStoreTest, KeepsBestScoreLatestProfileAndAddsCounters) {
    ScorePost first = Post("d1", 500, 10, "DE", "Ann");
    first.win = 2;
    first.avatar = "https://a/1.png";
    ASSERT_EQ(SubmitAndWait(*store, first), PostStatus::stored);
    ScorePost lower = Post("d1", 300, 20, "FR", "Annie");
    lower.lose = 1;
    lower.fail = 4;
    lower.win = 1;
    ASSERT_EQ(SubmitAndWait(*store, lower), PostStatus::stored);

    const auto row = store->FindDevice("useCorvane", "d1");
    // The outer optional must hold a result before the inner one, which is empty when the device
    // has no row, can be looked at.
    ASSERT_TRUE(row && *row);
    const auto& r = **row;
    // The later post scored 300, so 500 stays, while name, avatar and country come from that later
    // post. Wins add up: 2 + 1 = 3.
    EXPECT_EQ(r.row.score, 500);
    EXPECT_EQ(r.row.name, "Annie");
    EXPECT_EQ(r.row.avatar, "Null");
    EXPECT_EQ(r.country, "FR");
    EXPECT_EQ(r.row.win, 3);
    EXPECT_EQ(r.lose, 1);
    EXPECT_EQ(r.fail, 4);
    // Tables are separate: the same device elsewhere has no row.
    EXPECT_FALSE(*store->FindDevice("otherTable", "d1"));
}

TEST_P(ScoreStoreTest, RankingOrderScoreThenEarlierTimeThenDevice) {
    // "b" reached 900 first; "a" and "c" tie on score and time, so the device id decides.
    for (const auto& p : {Post("c", 900, 300), Post("b", 900, 100), Post("a", 900, 300),
                          Post("z", 950, 500), Post("y", 10, 1, "FR")}) {
        ASSERT_EQ(SubmitAndWait(*store, p), PostStatus::stored);
    }
    // "y" rises to 900 at time 200: after "b" (100), before "a" and "c" (300).
    ASSERT_EQ(SubmitAndWait(*store, Post("y", 900, 200, "DE")), PostStatus::stored);
    // A lower post later does not change the time the best score was reached.
    ASSERT_EQ(SubmitAndWait(*store, Post("b", 5, 900)), PostStatus::stored);

    EXPECT_EQ(Names(*store->WorldTop("useCorvane", 30)),
              (std::vector<std::string>{"z", "b", "y", "a", "c"}));
    EXPECT_EQ(Names(*store->WorldTop("useCorvane", 2)), (std::vector<std::string>{"z", "b"}));
    ASSERT_EQ(SubmitAndWait(*store, Post("f", 1, 1, "FR")), PostStatus::stored);
    // "y" was first posted as French and then moved to DE, so only "f" is left in this list.
    EXPECT_EQ(Names(*store->CountryTop("useCorvane", "FR", 30)), (std::vector<std::string>{"f"}));
    EXPECT_EQ(*store->Countries("useCorvane"), (std::vector<std::string>{"DE", "FR"}));
    // A country without players gives an empty list, not a failed read.
    EXPECT_TRUE(store->CountryTop("useCorvane", "JP", 30)->empty());
}

TEST_P(ScoreStoreTest, MultiplayerRankingByWinsThenScore) {
    ScorePost a = Post("a", 100, 1);
    a.win = 5;
    ScorePost b = Post("b", 900, 1);
    b.win = 1;
    ScorePost c = Post("c", 200, 1);
    c.win = 5;
    for (const auto& p : {a, b, c}) {
        ASSERT_EQ(SubmitAndWait(*store, p), PostStatus::stored);
    }
    // "c" and "a" both have 5 wins, so 200 beats 100. "b" has the highest score, 900, but only one
    // win and comes last.
    EXPECT_EQ(Names(*store->MultiplayerTop("useCorvane", 30)),
              (std::vector<std::string>{"c", "a", "b"}));
}

TEST_P(ScoreStoreTest, TextThatLooksLikeSqlIsStoredAsText) {
    const std::string evil = "x'); DELETE FROM scores; --";
    // The device id carries a quote too, so both the key and the name go through the store's text
    // handling.
    ScorePost p = Post("d'1", 7, 1, "DE", evil);
    ASSERT_EQ(SubmitAndWait(*store, p), PostStatus::stored);
    const auto rows = store->WorldTop("useCorvane", 30);
    ASSERT_EQ(rows->size(), 1U);
    EXPECT_EQ((*rows)[0].name, evil);
    EXPECT_TRUE(*store->FindDevice("useCorvane", "d'1"));
}

TEST_P(ScoreStoreTest, ConcurrentPostsOfOneDeviceKeepTheBest) {
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The 200 posts arrive in no fixed order across the threads. The highest value is
                // 999, from thread 0 at i = 27 (27 * 37).
                ScorePost p = Post("same", (i * 37 + t * 11) % 1000, i);
                p.win = 1;
                if (SubmitAndWait(*store, p) == PostStatus::stored) {
                    stored++;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(stored.load(), 200);
    const auto row = store->FindDevice("useCorvane", "same");
    ASSERT_TRUE(row && *row);
    std::int64_t best = 0;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            best = std::max<std::int64_t>(best, (i * 37 + t * 11) % 1000);
        }
    }
    EXPECT_EQ((*row)->row.score, best);
    // Each post adds one win, so an update lost between two threads would leave fewer than 200.
    EXPECT_EQ((*row)->row.win, 200);
}

TEST_P(ScoreStoreTest, PostsAfterCloseAreRefusedNotLost) {
    ASSERT_EQ(SubmitAndWait(*store, Post("d", 1, 1)), PostStatus::stored);
    store->Close();
    // The callback still has to be answered after Close, or this call would wait for ever.
    // TearDown then closes the store a second time.
    EXPECT_EQ(SubmitAndWait(*store, Post("e", 1, 1)), PostStatus::overloaded);
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoreStoreTest, ::testing::ValuesIn(test::Backends()));

TEST(ScoreStoreUrl, PasswordsNeverReachTheLog) {
    // A password can sit before the "@" or in the query; only its value is masked, and a plain
    // file path comes back unchanged.
    EXPECT_EQ(RedactUrl("postgresql://velmora:s3cret@db:5432/lb"),
              "postgresql://velmora:***@db:5432/lb");
    EXPECT_EQ(RedactUrl("postgresql://db/lb?user=v&password=s3cret&sslmode=require"),
              "postgresql://db/lb?user=v&password=***&sslmode=require");
    EXPECT_EQ(RedactUrl("/var/lib/velmora/lb.db"), "/var/lib/velmora/lb.db");
}

}  // namespace
}  // namespace vel::leaderboard
