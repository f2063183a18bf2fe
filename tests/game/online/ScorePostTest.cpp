// The score post: the record sent, "Done" taking off the race counters, failed posts
// keeping them for the next one, and devices without an identifier.
#include "game/online/ScorePost.hpp"

#include "game/online/OnlineFixture.hpp"

namespace vel::test {
namespace {

// Runs one score post, as each of the three callers does with its own flag.
struct PostHost : vel::Behaviour<PostHost> {
    bool statusPost = false;
    bool finished = false;
    vel::Routine Go() {
        co_await ScorePost::Run(&statusPost);
        finished = true;
    }
};

class ScorePostTest : public OnlineTest {
  protected:
    // `flagBefore`: the caller's flag before the post, which must be overwritten.
    PostHost* Post(bool flagBefore = false) {
        auto* host = Spawn<PostHost>("Poster");
        host->statusPost = flagBefore;
        host->StartRoutine(host->Go());
        EXPECT_TRUE(RunUntil([&] { return host->finished; }));
        return host;
    }
};

TEST_F(ScorePostTest, SendsTheRecordInOrder) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "Done"};
    });
    UseServer(server.base());
    Modules::fbName = "Zoë & Co";
    Modules::fbLinkAvatar = "";
    Modules::totalScore = 1234.5f;  // halves go to the even neighbour
    Modules::winNow = 2;
    Modules::loseNow = 1;
    Modules::failNow = 3;
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "DE", true));

    Post();
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "/PostScoreCV.php");
    EXPECT_EQ(got[0].body,
              "table=useCorvane&idUser=a1b2c3d4e5f6&name=Zo%C3%AB%20%26%20Co&avatar=Null"
              "&score=1234&country=DE&win=2&lose=1&fail=3");

    // No stored country travels as "Null"; an avatar address as it is.
    SaveLoadData::DeleteVar("CodeCountry");
    Modules::fbLinkAvatar = "http://pics.example/me.jpg";
    Modules::totalScore = 1235.5f;
    Post();
    const std::string second = server.received().at(1).body;
    EXPECT_NE(second.find("&avatar=http%3A%2F%2Fpics.example%2Fme.jpg&score=1236&country=Null&"),
              std::string::npos)
        << second;
}

TEST_F(ScorePostTest, DoneTakesOffTheCountersAndARefusalKeepsThem) {
    VELMORA_REQUIRE_SERVER(base);
    vel::Device::SetDeviceId("post-counters-1");
    Modules::fbName = "Counter";
    Modules::totalScore = 700.0f;
    Modules::winNow = 2;
    Modules::loseNow = 1;
    Modules::failNow = 1;
    // The server refuses a country code it cannot read: the post fails.
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "XYZ", true));
    EXPECT_FALSE(Post(true)->statusPost);
    EXPECT_EQ(Modules::winNow, 2);
    EXPECT_EQ(Modules::loseNow, 1);
    EXPECT_EQ(Modules::failNow, 1);

    // The next post carries them and, answered "Done", clears them.
    ASSERT_TRUE(SaveLoadData::SaveData("CodeCountry", "PT", true));
    EXPECT_TRUE(Post()->statusPost);
    EXPECT_EQ(Modules::winNow, 0);
    EXPECT_EQ(Modules::loseNow, 0);
    EXPECT_EQ(Modules::failNow, 0);

    vel::HttpForm form;
    form.Add("table", "useCorvane").Add("limit", "30").Add("country", "PT");
    EXPECT_EQ(Fetch(Modules::linkGetCountry, form), "Counter;Null;700");
}

TEST_F(ScorePostTest, ARaceEndingDuringThePostStaysCounted) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        vel::test::LoopbackReply r{200, "Done"};
        r.delaySeconds = 0.2;
        return r;
    });
    UseServer(server.base());
    Modules::winNow = 2;
    auto* host = Spawn<PostHost>("Poster");
    host->StartRoutine(host->Go());
    Modules::winNow = 3;  // a race won while the post is on its way
    ASSERT_TRUE(RunUntil([&] { return host->finished; }));
    EXPECT_TRUE(host->statusPost);
    EXPECT_EQ(Modules::winNow, 1);
    EXPECT_NE(server.received().at(0).body.find("&win=2&"), std::string::npos);
}

TEST_F(ScorePostTest, UnansweredPostsFailAndKeepTheCounters) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{503, "Server busy, try again later"};
    });
    UseServer(server.base());
    Modules::loseNow = 4;
    EXPECT_FALSE(Post(true)->statusPost);
    EXPECT_EQ(Modules::loseNow, 4);

    UseServer("");  // offline: nothing to send to
    EXPECT_FALSE(Post(true)->statusPost);
    EXPECT_EQ(Modules::loseNow, 4);
}

TEST_F(ScorePostTest, ADeviceWithoutIdentifierSendsNothing) {
    vel::test::LoopbackHttp server([](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, "Done"};
    });
    UseServer(server.base());
    vel::Device::SetDeviceId("Null");
    Modules::winNow = 1;
    EXPECT_TRUE(Post()->statusPost);
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(Modules::winNow, 1);
}

}  // namespace
}  // namespace vel::test
