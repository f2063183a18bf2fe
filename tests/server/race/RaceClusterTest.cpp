// Three race nodes sharing one Redis on loopback: a named room made on one node is joined
// through another, quick match crosses nodes, and a node that dies leaves the directory
// while its players see the service lost. Skipped when no test Redis runs
// (scripts/test-redis.sh start).
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <random>

#include "RaceTestHarness.hpp"
#include "server/race/RedisDirectory.hpp"
#include "support/RaceService.hpp"

using namespace vel::race;
using namespace vel::race::testing;
using vel::net::RaceCallTarget;

namespace {

struct Cluster {
    explicit Cluster(const std::string& redisAddress) {
        ParseHostPort(redisAddress, redis.host, redis.port);
        redis.prefix = "test:" + std::to_string(std::random_device{}()) + ":";
        link = std::make_unique<RedisLink>(redis);
        for (const char* id : {"A", "B", "C"}) {
            vel::test::RaceService::Options o;
            o.threads = 2;
            o.redis = redisAddress;
            o.redisPrefix = redis.prefix;
            o.nodeId = id;
            o.nodeTtlMs = 900;
            nodes.push_back(std::make_unique<vel::test::RaceService>(o));
        }
    }
    ~Cluster() {
        nodes.clear();
        // Whatever a killed node left behind goes with the test's prefix.
        if (auto keys = link->Command({"KEYS", redis.prefix + "*"}))
            for (std::size_t i = 0; i < keys->elements; ++i)
                link->Command({"DEL", std::string(keys->element[i]->str, keys->element[i]->len)});
    }
    bool NodeListed(const std::string& id) {
        auto r = link->Command({"EXISTS", redis.prefix + "node:" + id});
        return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
    }

    void Pump() {
        for (auto* p : players) p->client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            Pump();
            if (done()) return true;
        }
        return false;
    }
    bool Connect(Player& p, std::size_t node) {
        players.push_back(&p);
        vel::net::RaceClientOptions o;
        o.playerName = p.name;
        o.connectTimeoutMs = 3000;
        o.peerTimeoutMs = 1500;
        o.roomListRefreshMs = 0;
        if (!p.client.Connect("127.0.0.1", nodes.at(node)->port(), o)) return false;
        return PumpUntil([&] { return p.client.IsConnected() || p.HasPrefix("disconnected"); });
    }

    RedisSettings redis;
    std::unique_ptr<RedisLink> link;
    std::vector<std::unique_ptr<vel::test::RaceService>> nodes;
    std::vector<Player*> players;
};

}  // namespace

TEST(RaceCluster, NamedRoomThroughAnotherNodeRacesAndADeadNodeLeavesTheDirectory) {
    const std::string address = vel::test::RaceService::TestRedis();
    if (address.empty()) GTEST_SKIP() << "no test Redis (scripts/test-redis.sh start)";
    Cluster k(address);
    for (auto& n : k.nodes) ASSERT_TRUE(n->ok()) << n->why();
    ASSERT_TRUE(
        k.PumpUntil([&] { return k.NodeListed("A") && k.NodeListed("B") && k.NodeListed("C"); }));

    // Quotes, spaces and Redis words in a room name stay a name.
    const std::string room = "Duel 'one' \"*\" FLUSHALL";
    Player ann("Ann"), bob("Bob");
    ASSERT_TRUE(k.Connect(ann, 0));
    ASSERT_TRUE(ann.client.CreateRoom(room));
    ASSERT_TRUE(k.PumpUntil([&] { return ann.client.InRoom(); }));
    ASSERT_TRUE(k.Connect(bob, 1));
    ASSERT_TRUE(bob.client.JoinRoom(room));
    ASSERT_TRUE(k.PumpUntil([&] { return bob.client.InRoom() || bob.HasPrefix("joinFailed"); }))
        << bob.Find("joinFailed");
    EXPECT_EQ(bob.client.RoomName(), room);
    EXPECT_EQ(std::count(bob.events.begin(), bob.events.end(), "connected"), 1)
        << "the redirect to node A stays inside the client";
    ASSERT_TRUE(k.PumpUntil([&] { return ann.client.RoomPlayerCount() == 2; }));

    // The race: the join handshake, both pictures and the start.
    ASSERT_TRUE(bob.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob")));
    ASSERT_TRUE(ann.client.CreateNetworkObject("PreSyncServer"));
    ASSERT_TRUE(bob.client.CreateNetworkObject("PreSyncClient"));
    ASSERT_TRUE(k.PumpUntil([&] { return ann.objects.size() == 2 && bob.objects.size() == 2; }));
    ASSERT_TRUE(ann.client.SendCall(RaceCallTarget::All, "SendStartGame"));
    auto own = [](Player& p) {
        for (const auto& o : p.objects)
            if (o.ownerId == p.client.LocalId()) return o.id;
        return 0u;
    };
    for (int f = 0; f < 5; ++f) {
        ASSERT_TRUE(ann.client.SendStreamFrame(own(ann), Bytes(8000, 1)));
        ASSERT_TRUE(bob.client.SendStreamFrame(own(bob), Bytes(8000, 2)));
        k.PumpUntil([] { return false; }, 20);
    }
    ASSERT_TRUE(k.PumpUntil([&] {
        return ann.CallCount("AskJoinRoom") == 1 && bob.CallCount("SendStartGame") == 1 &&
               !ann.frames.empty() && !bob.frames.empty();
    }));
    EXPECT_EQ(ann.frames.back().data, Bytes(8000, 2));
    EXPECT_EQ(bob.frames.back().data, Bytes(8000, 1));

    // Quick match crosses nodes too: the only joinable room is on node C.
    Player cid("Cid"), dan("Dan");
    ASSERT_TRUE(k.Connect(cid, 2));
    ASSERT_TRUE(cid.client.CreateRoom(""));
    ASSERT_TRUE(k.PumpUntil([&] { return cid.client.InRoom(); }));
    ASSERT_TRUE(k.Connect(dan, 0));
    ASSERT_TRUE(dan.client.JoinRandomRoom());
    ASSERT_TRUE(k.PumpUntil([&] { return dan.client.InRoom() || dan.HasPrefix("randomFailed"); }))
        << dan.Find("randomFailed");
    EXPECT_EQ(dan.client.RoomName(), cid.client.RoomName());

    // Node A dies mid-race: both racers lose the service, A leaves the directory within
    // its time to live, and its room can no longer be found through the others.
    k.nodes[0]->Kill();
    ASSERT_TRUE(k.PumpUntil(
        [&] { return ann.HasPrefix("disconnected") && bob.HasPrefix("disconnected"); }));
    ASSERT_TRUE(k.PumpUntil([&] { return !k.NodeListed("A"); }, 3000));
    EXPECT_TRUE(k.NodeListed("B"));
    Player eve("Eve");
    ASSERT_TRUE(k.Connect(eve, 1));
    ASSERT_TRUE(eve.client.JoinRoom(room));
    ASSERT_TRUE(k.PumpUntil([&] { return eve.HasPrefix("joinFailed") || eve.client.InRoom(); }));
    EXPECT_EQ(eve.Find("joinFailed"), "joinFailed:Room does not exist");
    EXPECT_TRUE(dan.client.InRoom()) << "the race on node C goes on";

    // A node stopped by its operator takes itself and its rooms out of the directory at once,
    // even when its players are gone without a word.
    const std::string cidRoom = cid.client.RoomName();
    k.players.clear();
    k.nodes[2]->Stop();
    EXPECT_FALSE(k.NodeListed("C"));
    auto left = k.link->Command({"EXISTS", k.redis.prefix + "room:" + cidRoom});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->integer, 0);
}
