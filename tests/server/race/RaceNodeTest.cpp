// A node of four event loops: rooms spread over the loops, players follow the redirects to
// the loop that owns their room without the game noticing, and the status adds up the loops.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "RaceTestHarness.hpp"
#include "server/race/RaceNode.hpp"
#include "server/race/RaceStatusQuery.hpp"

using namespace vel::race;
using namespace vel::race::testing;
using vel::net::RaceCallTarget;

namespace {

// Players pumped on the test thread; the node's loops run on their own threads.
struct Clients {
    // Plain pointers, added by Connect and never removed, so a player must outlive the last Pump.
    std::vector<Player*> players;
    void Pump() {
        for (auto* p : players) p->client.Poll();
        // A short sleep keeps this thread from taking a whole core away from the node's loops.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The condition is tested after each pump, never before the first. A condition that is always
    // false turns this into pumping for a fixed time, as the tests below use it.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 4000) {
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            Pump();
            if (done()) return true;
        }
        return false;
    }
    // True means the attempt has ended, either connected or disconnected, so callers that care
    // must look at the events. The client's own limit of 2 seconds is shorter than the 4 seconds
    // of PumpUntil, so a failed attempt is normally reported before the wait runs out.
    bool Connect(Player& p, std::uint16_t port) {
        players.push_back(&p);
        vel::net::RaceClientOptions o;
        o.playerName = p.name;
        o.connectTimeoutMs = 2000;
        o.roomListRefreshMs = 0;
        if (!p.client.Connect("127.0.0.1", port, o)) return false;
        return PumpUntil([&] { return p.client.IsConnected() || p.HasPrefix("disconnected"); });
    }
};

// Compares the whole event text, so "connected" does not count a "disconnected:..." event.
int Count(const Player& p, const std::string& e) {
    return static_cast<int>(std::count(p.events.begin(), p.events.end(), e));
}

}  // namespace

TEST(RaceNode, RoomsSpreadOverLoopsAndRacesRelayAndCountThroughRedirects) {
    RaceServiceConfig config;
    config.host = "127.0.0.1";
    // Port 0 lets the system pick free ports; the tests ask node.port(i) for the real one of each
    // loop.
    config.port = 0;
    config.threads = 4;
    config.logLevel = "warn";
    RaceNode node(config);
    // Start returns a text only on failure, so an empty string here means success and a failure
    // prints its reason.
    ASSERT_EQ(node.Start().value_or(""), "");
    node.RunInBackground();
    ASSERT_EQ(node.loops(), 4u);

    constexpr int kPairs = 8, kFrames = 5;
    std::vector<std::unique_ptr<Player>> hosts, guests;
    Clients c;
    // Everyone knocks at the first loop's door, as players of one address would.
    for (int i = 0; i < kPairs; ++i) {
        // Players live behind unique_ptr because Clients keeps their addresses, which must stay
        // the same while the vector grows.
        hosts.push_back(std::make_unique<Player>("Host" + std::to_string(i)));
        ASSERT_TRUE(c.Connect(*hosts.back(), node.port(0)));
        ASSERT_TRUE(hosts.back()->client.CreateRoom("Track " + std::to_string(i)));
        // Each room stands before the next one is asked for, and all of them before the first
        // guest tries to join.
        ASSERT_TRUE(c.PumpUntil([&] { return hosts.back()->client.InRoom(); }));
    }
    for (int i = 0; i < kPairs; ++i) {
        guests.push_back(std::make_unique<Player>("Guest" + std::to_string(i)));
        ASSERT_TRUE(c.Connect(*guests.back(), node.port(0)));
        // The joins are not awaited one by one, so several guests can be on their way between
        // loops at the same time.
        ASSERT_TRUE(guests.back()->client.JoinRoom("Track " + std::to_string(i)));
    }
    // The host's count is awaited too, so no traffic starts before both ends of a pair know of
    // each other.
    ASSERT_TRUE(c.PumpUntil([&] {
        for (int i = 0; i < kPairs; ++i)
            if (!guests[i]->client.InRoom() || hosts[i]->client.RoomPlayerCount() != 2)
                return false;
        return true;
    }));
    std::set<int> loopsUsed;
    for (const auto& e : node.rooms().Snapshot(100)) loopsUsed.insert(e.loop);
    // Eight rooms on four loops need not spread evenly; the test is content when one loop stays
    // empty.
    EXPECT_GE(loopsUsed.size(), 3u) << "named rooms spread over the loops";
    for (int i = 0; i < kPairs; ++i) {
        SCOPED_TRACE(i);
        // The redirects stay inside the client: one connect, one join, no failure seen.
        EXPECT_EQ(Count(*hosts[i], "connected"), 1);
        EXPECT_EQ(Count(*guests[i], "connected"), 1);
        EXPECT_EQ(Count(*hosts[i], "created"), 1);
        EXPECT_FALSE(guests[i]->HasPrefix("disconnected"));
        EXPECT_EQ(guests[i]->client.RoomName(), "Track " + std::to_string(i));
        EXPECT_TRUE(hosts[i]->client.IsMaster());
    }
    // Everyone came in through loop 0 while the rooms lie on at least three loops, so some players
    // must have been sent on.
    EXPECT_GT(node.stats().redirects, 0u);

    // Race traffic: each host's picture object, frames and the start call.
    for (auto& h : hosts) ASSERT_TRUE(h->client.CreateNetworkObject("PreSyncServer"));
    // Both ends must know the object: the host hears of its own one as the guest does.
    ASSERT_TRUE(c.PumpUntil([&] {
        for (auto& g : guests)
            if (g->objects.empty()) return false;
        for (auto& h : hosts)
            if (h->objects.empty()) return false;
        return true;
    }));
    for (int f = 0; f < kFrames; ++f) {
        for (auto& h : hosts) {
            const Bytes frame(3000, static_cast<std::uint8_t>(f));
            ASSERT_TRUE(h->client.SendStreamFrame(h->objects.front().id, frame));
        }
        // Pumps for 15 ms between frames. A frame that is still waiting when a newer one comes may
        // be replaced, which the sum below allows for.
        c.PumpUntil([] { return false; }, 15);
    }
    for (auto& h : hosts) ASSERT_TRUE(h->client.SendCall(RaceCallTarget::All, "SendStartGame"));
    ASSERT_TRUE(c.PumpUntil([&] {
        for (int i = 0; i < kPairs; ++i)
            if (guests[i]->CallCount("SendStartGame") != 1 ||
                hosts[i]->CallCount("SendStartGame") != 1)
                return false;
        return true;
    }));
    // Frames do not have to arrive before the start call, so the last ones get 100 ms more before
    // they are counted.
    c.PumpUntil([] { return false; }, 100);
    std::size_t framesSeen = 0;
    for (int i = 0; i < kPairs; ++i) {
        framesSeen += guests[i]->frames.size();
        EXPECT_FALSE(guests[i]->frames.empty());
        for (const auto& fr : guests[i]->frames) EXPECT_EQ(fr.object, hosts[i]->objects.front().id);
        EXPECT_TRUE(hosts[i]->frames.empty()) << "a host never gets its own frames back";
    }
    const auto s = node.stats();
    EXPECT_EQ(s.framesRelayed, framesSeen);
    // Each of the 40 frames sent was either passed on or replaced by a newer one: 37 relayed and 3
    // superseded would add up.
    EXPECT_EQ(s.framesRelayed + s.framesSuperseded, std::size_t{kPairs * kFrames});
    // A call to All reaches two players but counts once, which makes 8 for the 8 hosts.
    EXPECT_EQ(s.callsRelayed, std::size_t{kPairs});
    EXPECT_EQ(s.rooms, std::size_t{kPairs});
    EXPECT_EQ(s.peersBroken, 0u) << "a redirect is no broken limit";

    // Quick match finds the one joinable room wherever it is, from a loop that lacks it.
    Player solo("Solo"), quick("Quick");
    ASSERT_TRUE(c.Connect(solo, node.port(1)));
    // The eight named rooms are full with two players each, so this one is the only room quick
    // match can find. With an empty name the room's real name has to be read back from the client.
    ASSERT_TRUE(solo.client.CreateRoom(""));
    ASSERT_TRUE(c.PumpUntil([&] { return solo.client.InRoom(); }));
    auto soloRoom = node.rooms().Find(solo.client.RoomName());
    ASSERT_TRUE(soloRoom);
    // The next loop, wrapping at the end: from loop 3 it is (3 + 1) % 4 = 0. With four loops this
    // is never the owner.
    const std::size_t elsewhere = (static_cast<std::size_t>(soloRoom->loop) + 1) % node.loops();
    ASSERT_TRUE(c.Connect(quick, node.port(elsewhere)));
    ASSERT_TRUE(quick.client.JoinRandomRoom());
    ASSERT_TRUE(c.PumpUntil([&] { return quick.client.InRoom(); }));
    EXPECT_EQ(quick.client.RoomName(), solo.client.RoomName());
    EXPECT_EQ(Count(quick, "connected"), 1);

    // Any loop answers the status for the whole node.
    std::string error;
    // The query blocks this thread, which does no harm here because the loops run on their own
    // threads.
    auto json = QueryStatus("127.0.0.1", node.port(3), 2000, error);
    ASSERT_TRUE(json) << error;
    auto j = nlohmann::json::parse(*json);
    EXPECT_EQ(j["roomCount"], kPairs + 1);
    // Eight pairs make 16, and Solo and Quick bring it to 18.
    EXPECT_EQ(j["playersInRooms"], 2 * kPairs + 2);
    EXPECT_EQ(j["rooms"].size(), std::size_t{kPairs + 1});
    EXPECT_EQ(j["loops"].size(), 4u);
    EXPECT_EQ(j["callsRelayed"], kPairs);

    // A room a guest leaves is joinable again, from any loop.
    ASSERT_TRUE(guests[0]->client.LeaveRoom());
    // The host seeing one player shows that the service has handled the leave; asking earlier,
    // Late could still find the room full.
    ASSERT_TRUE(c.PumpUntil([&] { return hosts[0]->client.RoomPlayerCount() == 1; }));
    Player late("Late");
    ASSERT_TRUE(c.Connect(late, node.port(0)));
    ASSERT_TRUE(late.client.JoinRoom("Track 0"));
    ASSERT_TRUE(c.PumpUntil([&] { return late.client.InRoom() || late.HasPrefix("joinFailed"); }));
    EXPECT_EQ(late.client.RoomName(), "Track 0");
    node.Stop();
}

TEST(RaceNode, ANameIsUniqueAcrossLoopsAndMissingRoomsFailPlainly) {
    RaceServiceConfig config;
    config.host = "127.0.0.1";
    config.port = 0;
    config.threads = 3;
    config.logLevel = "error";
    RaceNode node(config);
    ASSERT_EQ(node.Start().value_or(""), "");
    node.RunInBackground();
    Clients c;
    Player a("Ann"), b("Bob"), d("Dan"), e("Eve");
    ASSERT_TRUE(c.Connect(a, node.port(0)));
    ASSERT_TRUE(a.client.CreateRoom("Same"));
    ASSERT_TRUE(c.PumpUntil([&] { return a.client.InRoom(); }));
    // The owner is looked up and not assumed, since a room may be placed on a loop other than the
    // one asked.
    const int owner = node.rooms().Find("Same")->loop;
    // Asked on every other loop, the name is taken, and a full room says so.
    ASSERT_TRUE(c.Connect(b, node.port(static_cast<std::size_t>(owner + 1) % 3)));
    ASSERT_TRUE(b.client.CreateRoom("Same"));
    ASSERT_TRUE(c.PumpUntil([&] { return b.HasPrefix("createFailed"); }));
    EXPECT_EQ(b.Find("createFailed"), "createFailed:Room name already exists");
    // A failed create leaves the connection usable, so Bob can go on to join, and he takes the
    // second and last place in the room.
    ASSERT_TRUE(b.client.JoinRoom("Same"));
    ASSERT_TRUE(c.PumpUntil([&] { return b.client.InRoom(); }));
    // With three loops, owner + 1 and owner + 2 modulo 3 are the two others: for owner 2 they are
    // 0 and 1.
    ASSERT_TRUE(c.Connect(d, node.port(static_cast<std::size_t>(owner + 2) % 3)));
    ASSERT_TRUE(d.client.JoinRoom("Same"));
    ASSERT_TRUE(c.PumpUntil([&] { return d.HasPrefix("joinFailed"); }));
    EXPECT_EQ(d.Find("joinFailed"), "joinFailed:Room is full");
    ASSERT_TRUE(c.Connect(e, node.port(0)));
    ASSERT_TRUE(e.client.JoinRoom("Nowhere"));
    ASSERT_TRUE(e.client.IsConnected());
    ASSERT_TRUE(c.PumpUntil([&] { return e.HasPrefix("joinFailed"); }));
    // A missing room and a full one give different texts, so the player can tell them apart.
    EXPECT_EQ(e.Find("joinFailed"), "joinFailed:Room does not exist");
    node.Stop();
}

TEST(RaceNode, AnUnreachableRedisIsAClearStartError) {
    RaceServiceConfig config;
    config.host = "127.0.0.1";
    config.port = 0;
    config.threads = 2;
    config.logLevel = "off";
    config.redis = "127.0.0.1:1";  // nothing listens there
    RaceNode node(config);
    // If Start succeeded after all, the text would be empty, find would return npos and the check
    // would fail.
    const std::string err = node.Start().value_or("");
    EXPECT_NE(err.find("cannot register with Redis at 127.0.0.1:1"), std::string::npos) << err;
}
