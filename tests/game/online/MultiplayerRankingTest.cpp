// The multiplayer ranking: post, then the list; row numbering by reply line.
#include "game/online/MultiplayerRanking.hpp"

#include "game/online/OnlineFixture.hpp"

namespace vel::test {
namespace {

TEST(MultiplayerRankingParse, NumbersRowsByLineAndSkipsEmptyOnes) {
    const auto rows = MultiplayerRanking::ParseRanking(
        "Ann;http://a;300\n\nCid;Null;250;x\nshort;line\nEve;e;1e3\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].name, "Ann");
    EXPECT_EQ(rows[0].avatar, "http://a");
    EXPECT_EQ(rows[0].score, "300");
    EXPECT_EQ(rows[1].index, 3);  // the empty second line still counts
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[1].score, "250");
    EXPECT_EQ(rows[1].win, "x");  // a fourth field: the races won, as received
    EXPECT_EQ(rows[0].win, "");
    EXPECT_EQ(rows[2].index, 5);      // so does the line without a score
    EXPECT_EQ(rows[2].score, "1e3");  // shown as received
    EXPECT_TRUE(MultiplayerRanking::ParseRanking("null").empty());
    EXPECT_TRUE(MultiplayerRanking::ParseRanking("").empty());
}

class MultiplayerRankingTest : public OnlineTest {};

TEST_F(MultiplayerRankingTest, PostsThenShowsTheRanking) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest& q) {
        if (q.target == "/PostScoreCV.php") return vel::test::LoopbackReply{200, "Done"};
        return vel::test::LoopbackReply{200, "Ann;Null;900\n\nCid;http://c;800"};
    });
    UseServer(server.base());
    auto* ranking = Spawn<MultiplayerRanking>("Ranking");
    int shown = 0;
    ranking->onRanking = [&](const std::vector<RankingRow>& rows) {
        ++shown;
        EXPECT_EQ(rows.size(), 2u);
    };
    ranking->StartLoadRanking();
    ASSERT_TRUE(RunUntil([&] { return ranking->loaded; }));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(ranking->rows.size(), 2u);
    EXPECT_EQ(ranking->rows[1].name, "Cid");
    EXPECT_EQ(ranking->rows[1].index, 3);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].target, "/GetDataMultiplayerCV.php");
    EXPECT_EQ(got[1].body, "table=useCorvane&limit=30");
}

TEST_F(MultiplayerRankingTest, ANullReplyLeavesThePanelLoading) {
    VELMORA_REQUIRE_SERVER(base);
    // An empty table answers "null"; the real server has rows, so a responder stands in
    // only for the list while the real server takes the post.
    vel::test::LoopbackHttp empty([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "null"};
    });
    Modules::linkGetDataMultiplayer = empty.base() + "GetDataMultiplayerCV.php";
    vel::Device::SetDeviceId("ranking-null");
    auto* ranking = Spawn<MultiplayerRanking>("Ranking");
    bool called = false;
    ranking->onRanking = [&](const std::vector<RankingRow>&) { called = true; };
    ranking->StartLoadRanking();
    ASSERT_TRUE(RunUntil([&] { return !empty.received().empty(); }));
    RunFor(0.5);
    EXPECT_TRUE(ranking->statusPost);
    EXPECT_FALSE(ranking->loaded);
    EXPECT_FALSE(called);
    EXPECT_TRUE(ranking->rows.empty());
}

TEST_F(MultiplayerRankingTest, RealServerListsThePlayer) {
    VELMORA_REQUIRE_SERVER(base);
    vel::Device::SetDeviceId("ranking-me");
    Modules::fbName = "Ranked";
    Modules::totalScore = 999999.0f;  // above every other test's rows
    auto* ranking = Spawn<MultiplayerRanking>("Ranking");
    ranking->StartLoadRanking();
    ASSERT_TRUE(RunUntil([&] { return ranking->loaded; }));
    ASSERT_FALSE(ranking->rows.empty());
    EXPECT_EQ(ranking->rows[0].name, "Ranked");
    EXPECT_EQ(ranking->rows[0].score, "999999");
    EXPECT_EQ(ranking->rows[0].index, 1);
}

}  // namespace
}  // namespace vel::test
