// The country rivals: post first, then the list with its filter; the retry while the
// post fails; devices without identifier; the competitor setting.
#include "game/online/LoadListEnemy.hpp"

#include "game/online/OnlineFixture.hpp"

namespace vel::test {
namespace {

using Rivals = std::vector<RivalLine>;

TEST(LoadListEnemyParse, KeepsWellFormedLinesAtOrAboveTheBest) {
    const std::string reply =
        "Ann;http://a;600\n"
        "\n"
        "no fields\n"
        "Bob;b\n"
        "Cid;c;lots\n"
        "Dee;d;12.5\n"
        "Eve;e;500;extra;fields\n"
        "Fay;f;499\r\n"
        "Gus;g;-3\n"
        "Hal;h;+700";
    const Rivals got = LoadListEnemy::ParseRivals(reply, 500.0f);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, "Ann");
    EXPECT_EQ(got[0].avatar, "http://a");
    EXPECT_EQ(got[0].score, 600.0f);
    EXPECT_EQ(got[1].name, "Eve");  // a tie is listed
    EXPECT_EQ(got[1].score, 500.0f);
    EXPECT_EQ(got[2].name, "Hal");
    EXPECT_EQ(got[2].score, 700.0f);

    EXPECT_TRUE(LoadListEnemy::ParseRivals("null", 0.0f).empty());
    EXPECT_TRUE(LoadListEnemy::ParseRivals("", 0.0f).empty());
    // The best score is a float: a rival just below a fractional best is not listed.
    EXPECT_TRUE(LoadListEnemy::ParseRivals("Ivy;i;500", 500.5f).empty());
    // Scores past float precision still compare exactly.
    EXPECT_TRUE(LoadListEnemy::ParseRivals("Jo;j;16777217", 16777218.0f).empty());
}

class LoadListEnemyTest : public OnlineTest {
  protected:
    LoadListEnemy* Start() {
        auto* lists = Spawn<LoadListEnemy>("LoadListEnemy");
        EXPECT_EQ(LoadListEnemy::Current(), lists);
        Modules::fbNameEnemy = {"stale"};
        Modules::fbAvatarEnemy = {"stale"};
        Modules::fbHighScore = {1.0f};
        lists->CallStart();
        return lists;
    }
    static void ExpectParallel() {
        EXPECT_EQ(Modules::fbNameEnemy.size(), Modules::fbHighScore.size());
        EXPECT_EQ(Modules::fbAvatarEnemy.size(), Modules::fbHighScore.size());
    }
};

TEST_F(LoadListEnemyTest, ListsCountryRivalsFromTheServer) {
    VELMORA_REQUIRE_SERVER(base);
    PostRow(base, "rival-tie", "Tie", 500, "FR");
    PostRow(base, "rival-below", "Below", 499, "FR");
    PostRow(base, "rival-top", "Top", 900, "FR");
    PostRow(base, "rival-elsewhere", "Elsewhere", 950, "IT");
    vel::Device::SetDeviceId("rivals-me");
    Modules::fbName = "Me";
    Modules::totalScore = 500.0f;
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "FR", true));

    auto* lists = Start();
    EXPECT_TRUE(Modules::fbNameEnemy.empty());
    ASSERT_TRUE(RunUntil([] { return Modules::fbNameEnemy.size() >= 3; }));
    EXPECT_TRUE(lists->statusPost);
    ExpectParallel();
    // The server's order; the player's own row ties and is listed like any other.
    EXPECT_EQ(Modules::fbNameEnemy[0], "Top");
    EXPECT_EQ(Modules::fbHighScore[0], 900.0f);
    EXPECT_EQ(Modules::fbAvatarEnemy[0], "http://pics.example/rival-top.jpg");
    const auto& names = Modules::fbNameEnemy;
    EXPECT_NE(std::find(names.begin(), names.end(), "Tie"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Me"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Below"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Elsewhere"), names.end());
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(LoadListEnemyTest, WithoutIdentifierFetchesAtOnceAndNullLeavesListsEmpty) {
    VELMORA_REQUIRE_SERVER(base);
    vel::Device::SetDeviceId("Null");
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "IS", true));  // nobody there
    auto* lists = Start();
    EXPECT_TRUE(lists->statusPost);
    // The fetch has already begun: the server answers "null" and nothing changes.
    RunFor(1.5);
    EXPECT_TRUE(Modules::fbNameEnemy.empty());
    EXPECT_TRUE(Modules::fbAvatarEnemy.empty());
    EXPECT_TRUE(Modules::fbHighScore.empty());
    EXPECT_FALSE(lists->IsInvoking("PostScoreWorld"));
}

TEST_F(LoadListEnemyTest, WithoutIdentifierOnlyTheListIsRequested) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "Kim;Null;800"};
    });
    UseServer(server.base());
    vel::Device::SetDeviceId("Null");
    Start();
    ASSERT_TRUE(RunUntil([] { return !Modules::fbNameEnemy.empty(); }));
    EXPECT_LT(vel::Time::timeAsDouble(), 1.0);  // no one-second wait for a post
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "/GetScoreCountryCV.php");
    EXPECT_EQ(got[0].body, "table=useCorvane&limit=30&country=Null");  // no stored code
}

TEST_F(LoadListEnemyTest, AFailedPostKeepsCheckingAndFetchesNothing) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "fail"};
    });
    UseServer(server.base());
    auto* lists = Start();
    RunFor(3.5);
    EXPECT_FALSE(lists->statusPost);
    EXPECT_TRUE(lists->IsInvoking("PostScoreWorld"));
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);  // the post is not retried by itself
    EXPECT_EQ(got[0].target, "/PostScoreCV.php");
    EXPECT_TRUE(Modules::fbNameEnemy.empty());

    // The next run reset starts over with one check, not a second chain beside the first.
    const size_t pending = vel::Engine::Get().pendingCallCount();
    lists->CallStart();
    EXPECT_EQ(vel::Engine::Get().pendingCallCount(), pending);
}

TEST_F(LoadListEnemyTest, CountryRivalsOffRequestsNothing) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "Done"};
    });
    UseServer(server.base());
    Modules::countryEnemy = 0;
    Start();
    RunFor(1.5);
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(Modules::fbNameEnemy.empty());
    EXPECT_TRUE(Modules::fbHighScore.empty());
}

}  // namespace
}  // namespace vel::test
