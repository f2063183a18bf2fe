// The remote configuration: the five ad ids from the server's "ADS" node, the ad loads
// started once after them, a missing leaf, a failed read, a second coordinator.
#include "game/online/NewBehaviourScript.hpp"

#include "game/online/OnlineFixture.hpp"
#include "platform/io/Json.hpp"
#include "platform/net/LoopbackHttp.hpp"

#include <atomic>

namespace vel::test {
namespace {

// Drives the ad coordinator through engine frames against a real or loopback server and checks
// which ids it stores and which loads it starts. Coordinator() swaps the ad loads for callbacks
// that write to the shared loads list, then runs the frame in which Start begins the read. A test
// therefore sets configBase first, calls Coordinator(), and pumps frames with RunUntil until
// readFinished() before it looks at ids or loads. Since the list belongs to the fixture, loads
// started by a second coordinator would show up in it too.
class NewBehaviourScriptTest : public OnlineTest {
  protected:
    std::vector<std::string> loads;
    NewBehaviourScript* Coordinator() {
        auto* ads = vel::GameObject::Create("Ads")->AddComponent<NewBehaviourScript>();
        // The slots are listed in the order the loads are expected to run, so the recorded names
        // check both the order and the count.
        ads->adLoads = {[this] { loads.push_back("fallback"); },
                        [this] { loads.push_back("primary interstitial"); },
                        [this] { loads.push_back("primary video"); },
                        [this] { loads.push_back("second video"); },
                        [this] { loads.push_back("second interstitial"); }};
        vel::Engine::Get().Frame(1.0 / 60);  // Start: the read begins
        return ads;
    }
};

TEST_F(NewBehaviourScriptTest, ReadsTheFiveIdsAndStartsTheLoadsOnce) {
    VELMORA_REQUIRE_SERVER(base);
    vel::Settings::Get().configBase = base + "config";
    auto* ads = Coordinator();
    EXPECT_EQ(NewBehaviourScript::Instance(), ads);
    ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); }));
    // The ids are indexed by their place in the node, where the second interstitial (2) comes
    // before the second video (3); the loads run those two the other way round.
    EXPECT_EQ(ads->primaryInterstitial, LeaderboardServer::kAds[0]);
    EXPECT_EQ(ads->primaryVideo, LeaderboardServer::kAds[1]);
    EXPECT_EQ(ads->secondInterstitial, LeaderboardServer::kAds[2]);
    EXPECT_EQ(ads->secondVideo, LeaderboardServer::kAds[3]);
    EXPECT_EQ(ads->fallbackId, LeaderboardServer::kAds[4]);
    const std::vector<std::string> order = {"fallback", "primary interstitial", "primary video",
                                            "second video", "second interstitial"};
    EXPECT_EQ(loads, order);

    // A second coordinator (the scene loaded again) removes itself and reads nothing.
    const size_t live = vel::Engine::Get().liveComponentCount();
    // The returned pointer is dropped because this component removes itself and must not be used
    // afterwards.
    Coordinator();
    // The condition is never true, so all 30 frames run and a stray read or load has time to show
    // itself.
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(NewBehaviourScript::Instance(), ads);
    EXPECT_EQ(vel::Engine::Get().liveComponentCount(), live);
    EXPECT_EQ(loads, order);
    // Asking again in the same run reads nothing more.
    ads->RetrieveData();
    RunUntil([] { return false; }, 30);
    // A repeated round of loads would make this list ten entries long.
    EXPECT_EQ(loads, order);
}

TEST_F(NewBehaviourScriptTest, WithoutAConfigurationServiceTheLoadsStartWithTheLaidOutIds) {
    auto* ads = Coordinator();  // no configBase: nothing to wait for
    ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); }));
    // The extra frames leave room for loads that start after the read is marked finished, and
    // would expose a second round.
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(loads, (std::vector<std::string>{"fallback", "primary interstitial", "primary video",
                                               "second video", "second interstitial"}));
}

TEST_F(NewBehaviourScriptTest, AMissingLeafStopsTheReadingThere) {
    vel::Settings::Get().configBase = "http://127.0.0.1:1/config";  // a read that fails
    auto* ads = Coordinator();
    ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); }));
    EXPECT_TRUE(loads.empty());
    // Only second/video is missing. Reading goes primary interstitial, primary video, second
    // interstitial, second video, fallback, so it stops at the fourth leaf.
    const vel::Json node = {{"primary", {{"intestetial", "p-i"}, {"video", 42}}},
                            {"second", {{"intestetial", "s-i"}}},
                            {"fallback", {{"id", "f"}}}};
    EXPECT_FALSE(ads->HandleRetrievedData(node));
    // Values read before the gap stay stored although the call returns false.
    EXPECT_EQ(ads->primaryInterstitial, "p-i");
    EXPECT_EQ(ads->primaryVideo, "42");  // values are taken as text
    EXPECT_EQ(ads->secondInterstitial, "s-i");
    EXPECT_EQ(ads->secondVideo, "");
    // The node does hold "f" here, but it lies after the gap and is never reached.
    EXPECT_EQ(ads->fallbackId, "");
    EXPECT_TRUE(loads.empty());
}

TEST_F(NewBehaviourScriptTest, AFailedReadStoresNothing) {
    // The 404 carries a usable leaf, so only its status can reject it; the 200 carries no JSON, so
    // only parsing can.
    struct Case {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"HTTP error", 404, R"({"primary":{"intestetial":"x"}})"},
        {"not JSON", 200, "<html>"},
    };
    for (const Case& c : cases) {
        vel::test::LoopbackHttp server([&](const vel::test::LoopbackRequest&) {
            return vel::test::LoopbackReply{c.status, c.body, "application/json"};
        });
        // This base ends in a slash while other tests leave it off; the request path must still
        // have a single slash before ADS.json.
        vel::Settings::Get().configBase = server.base() + "config/";
        auto* ads = Coordinator();
        ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); })) << c.what;
        EXPECT_EQ(server.received().at(0).target, "/config/ADS.json") << c.what;
        EXPECT_EQ(ads->primaryInterstitial, "") << c.what;
        EXPECT_TRUE(loads.empty()) << c.what;
        // The coordinator must be gone before the next case, or the new one would count as a
        // second, remove itself and never read.
        vel::Destroy(&ads->gameObject());
        vel::Engine::Get().Frame(1.0 / 60);
    }
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

// A node that changes while the game runs: the change is noticed (the node is read
// again) and changes no id; SaveDatta writes the five values back where that is allowed.
TEST_F(NewBehaviourScriptTest, ChangesAreOnlyNoticedAndSaveWritesTheFiveBack) {
    using vel::test::LoopbackReply;
    using vel::test::LoopbackRequest;
    // Atomic because the responder may run on another thread than the test that changes it.
    std::atomic<int> version{0};
    vel::test::LoopbackHttp node([&](const LoopbackRequest& r) {
        LoopbackReply reply;
        if (r.method == "POST") return reply;  // a service that takes writes
        const std::string id = version.load() == 0 ? "a" : "b";
        reply.body =
            R"({"primary":{"intestetial":")" + id +
            R"(","video":"v"},"second":{"intestetial":"s","video":"t"},"fallback":{"id":"f"}})";
        reply.contentType = "application/json";
        return reply;
    });
    vel::Settings::Get().configBase = node.base() + "config";
    auto* ads = vel::GameObject::Create("Ads")->AddComponent<NewBehaviourScript>();
    // Set before the first frame, which is why Coordinator() is not used here: it runs that frame
    // itself. Zero lets the next check come without a wait.
    ads->changeCheckSeconds = 0.0f;
    vel::Engine::Get().Frame(1.0 / 60);
    ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); }));
    EXPECT_EQ(ads->primaryInterstitial, "a");
    version = 1;
    const size_t before = node.received().size();
    // Two more requests, since the first one counted may already have been answered with the old
    // id.
    ASSERT_TRUE(RunUntil([&] { return node.received().size() >= before + 2; }));
    EXPECT_EQ(ads->primaryInterstitial, "a") << "a change is only logged";

    ads->SaveDatta();
    ASSERT_TRUE(RunUntil([&] { return ads->saveFinished(); }));
    EXPECT_TRUE(ads->saved());
    bool posted = false;
    // The change checks also land in this list, so other methods are skipped.
    for (const LoopbackRequest& r : node.received()) {
        if (r.method != "POST") continue;
        posted = true;
        // The body carries "a" although the node now serves "b": the save sends the stored ids.
        // Each key is the leaf's path with its slash encoded as %2F.
        EXPECT_EQ(r.body,
                  "primary%2Fintestetial=a&primary%2Fvideo=v&second%2Fintestetial=s&"
                  "second%2Fvideo=t&fallback%2Fid=f");
    }
    // Without this flag the loop would pass even if no POST had arrived.
    EXPECT_TRUE(posted);
}

// The game's own server serves the node from its settings and refuses writes.
TEST_F(NewBehaviourScriptTest, TheLeaderboardServerRefusesToSaveTheNode) {
    VELMORA_REQUIRE_SERVER(base);
    vel::Settings::Get().configBase = base + "config";
    auto* ads = Coordinator();
    ASSERT_TRUE(RunUntil([&] { return ads->readFinished(); }));
    ads->SaveDatta();
    // A refused save must finish as well; only saved() tells the two outcomes apart.
    ASSERT_TRUE(RunUntil([&] { return ads->saveFinished(); }));
    EXPECT_FALSE(ads->saved());
}

}  // namespace
}  // namespace vel::test
