// The ranking cache: lists served from memory, dropped by the posts that change them, and
// never older than its age limit for changes it cannot see (another server process).
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "server/leaderboard/RankingCache.hpp"
#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

using namespace std::chrono_literals;
using test::SubmitAndWait;

ScorePost Post(const std::string& device, std::int64_t score, const std::string& country,
               const std::string& name = "") {
    static std::int64_t clock = 1000;
    ScorePost p;
    p.table = "useCorvane";
    p.device = device;
    p.name = name.empty() ? device : name;
    p.avatar = "Null";
    p.country = country;
    p.score = score;
    p.receivedAtUs = ++clock;
    return p;
}

std::string Shown(const std::optional<std::vector<RankRow>>& rows) {
    std::string out;
    for (const auto& r : rows.value()) {
        out += r.name + ":" + std::to_string(r.score) + " ";
    }
    return out;
}

// A store whose country read can be held until the test lets it go.
class HeldReads final : public ScoreStore {
  public:
    explicit HeldReads(std::unique_ptr<ScoreStore> inner) : inner_(std::move(inner)) {}
    void Submit(ScorePost p, PostDone done) override {
        inner_->Submit(std::move(p), std::move(done));
    }
    std::optional<std::vector<RankRow>> WorldTop(std::string_view t, int l) override {
        return inner_->WorldTop(t, l);
    }
    std::optional<std::vector<RankRow>> CountryTop(std::string_view t, std::string_view c,
                                                   int l) override {
        auto rows = inner_->CountryTop(t, c, l);
        if (hold) {
            reading.set_value();
            release.get_future().wait();
        }
        return rows;
    }
    std::optional<std::vector<RankRow>> MultiplayerTop(std::string_view t, int l) override {
        return inner_->MultiplayerTop(t, l);
    }
    std::optional<std::vector<std::string>> Countries(std::string_view t) override {
        return inner_->Countries(t);
    }
    std::optional<std::optional<DeviceRow>> FindDevice(std::string_view t,
                                                       std::string_view d) override {
        return inner_->FindDevice(t, d);
    }
    std::optional<std::vector<RankRow>> DailyTop(std::string_view day, int l) override {
        return inner_->DailyTop(day, l);
    }
    std::optional<DailyRank> DailyRankOf(std::string_view day, std::string_view d) override {
        return inner_->DailyRankOf(day, d);
    }
    bool Healthy() override { return inner_->Healthy(); }
    void Close() override { inner_->Close(); }

    std::atomic<bool> hold{false};
    std::promise<void> reading;
    std::promise<void> release;

  private:
    std::unique_ptr<ScoreStore> inner_;
};

class RankingCacheTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string skip;
        auto inner = test::OpenEmptyStore(GetParam(), dir, skip, &url);
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        ASSERT_TRUE(inner);
        auto held = std::make_unique<HeldReads>(std::move(inner));
        reads = held.get();
        cache = std::make_unique<RankingCache>(std::move(held), 1000ms, 3, [this] { return now; });
    }
    void TearDown() override {
        if (cache) {
            cache->Close();
        }
    }
    // Three Germans on a list of three, one French player.
    void seed() {
        for (const auto& p : {Post("a", 300, "DE"), Post("b", 200, "DE"), Post("c", 100, "DE"),
                              Post("f", 50, "FR")}) {
            ASSERT_EQ(SubmitAndWait(*cache, p), PostStatus::stored);
        }
    }

    test::TempDir dir;
    std::string url;
    HeldReads* reads = nullptr;
    std::unique_ptr<RankingCache> cache;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

TEST_P(RankingCacheTest, ReadsTheDatabaseOncePerSecondWhileNothingChanges) {
    seed();
    const auto before = cache->fills();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Shown(cache->CountryTop("useCorvane", "DE", 3)), "a:300 b:200 c:100 ");
        now += 150ms;
    }
    // Shorter lists are the first rows of the same one.
    EXPECT_EQ(Shown(cache->CountryTop("useCorvane", "DE", 1)), "a:300 ");
    EXPECT_EQ(cache->fills(), before + 1);
    now += 300ms;  // 1.05 s after the first read
    cache->CountryTop("useCorvane", "DE", 3);
    EXPECT_EQ(cache->fills(), before + 2);
}

TEST_P(RankingCacheTest, PostsThatChangeAListShowAtOnceOthersKeepIt) {
    struct Case {
        const char* what;
        ScorePost post;
        std::string germany;  // the DE top 3 read right after the post
        bool reread;          // whether that read had to go to the database
    };
    const std::vector<Case> cases = {
        {"below the last row", Post("n1", 99, "DE"), "a:300 b:200 c:100 ", false},
        {"another country", Post("n2", 900, "FR"), "a:300 b:200 c:100 ", false},
        {"enters the list", Post("n3", 250, "DE"), "a:300 n3:250 b:200 ", true},
        {"listed player renamed, lower score", Post("b", 10, "DE", "Bea"), "a:300 n3:250 Bea:200 ",
         true},
        {"listed player moved away", Post("a", 10, "FR"), "n3:250 Bea:200 c:100 ", true},
    };
    seed();
    cache->CountryTop("useCorvane", "DE", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = cache->fills();
        ASSERT_EQ(SubmitAndWait(*cache, c.post), PostStatus::stored);
        EXPECT_EQ(Shown(cache->CountryTop("useCorvane", "DE", 3)), c.germany);
        EXPECT_EQ(cache->fills(), before + (c.reread ? 1 : 0));
    }
    // The world list is cached apart and follows posts from every country.
    EXPECT_EQ(Shown(cache->WorldTop("useCorvane", 2)), "n2:900 a:300 ");
    ASSERT_EQ(SubmitAndWait(*cache, Post("w", 1000, "Null")), PostStatus::stored);
    EXPECT_EQ(Shown(cache->WorldTop("useCorvane", 2)), "w:1000 n2:900 ");
}

TEST_P(RankingCacheTest, AReadOverlappingAPostIsNotKept) {
    seed();
    reads->hold = true;
    auto reader = std::async(std::launch::async,
                             [this] { return Shown(cache->CountryTop("useCorvane", "DE", 3)); });
    reads->reading.get_future().wait();
    // Committed and acknowledged while the read above still holds the old rows.
    ASSERT_EQ(SubmitAndWait(*cache, Post("late", 500, "DE")), PostStatus::stored);
    reads->hold = false;
    reads->release.set_value();
    EXPECT_EQ(reader.get(), "a:300 b:200 c:100 ");
    EXPECT_EQ(Shown(cache->CountryTop("useCorvane", "DE", 3)), "late:500 a:300 b:200 ");
}

// A second server process on the same database: its posts cannot drop our lists, so they
// show once the cached list has reached its age limit.
TEST_P(RankingCacheTest, AnotherProcessesPostShowsWithinTheAgeLimit) {
    seed();
    RankingCache live(OpenScoreStore(url, StoreOptions{}), 1000ms, 30);
    ASSERT_EQ(Shown(live.CountryTop("useCorvane", "DE", 3)), "a:300 b:200 c:100 ");
    auto other = OpenScoreStore(url, StoreOptions{});
    ASSERT_TRUE(other);
    ASSERT_EQ(SubmitAndWait(*other, Post("elsewhere", 700, "DE")), PostStatus::stored);
    other->Close();
    std::this_thread::sleep_for(1050ms);
    EXPECT_EQ(Shown(live.CountryTop("useCorvane", "DE", 3)), "elsewhere:700 a:300 b:200 ");
    live.Close();
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingCacheTest, ::testing::ValuesIn(test::Backends()));

}  // namespace
}  // namespace vel::leaderboard
