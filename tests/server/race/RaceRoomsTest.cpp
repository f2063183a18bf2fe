// Lobby, rooms, master hand-over, call rules, objects, stream and kick through a real service.
#include <gtest/gtest.h>

#include "RaceTestHarness.hpp"

using namespace vel::race;
using namespace vel::race::testing;
using vel::net::RaceCallTarget;

namespace {

// Two players in one room: `a` created "Track" and is master, `b` joined.
struct RoomOfTwo : ::testing::Test {
    // Ann has to be in the room before Bob asks for it, which makes her the master and ensures
    // that "Track" exists. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(h.startError, "");
        ASSERT_TRUE(h.Connect(a));
        ASSERT_TRUE(h.Connect(b));
        ASSERT_TRUE(a.client.CreateRoom("Track", 2));
        ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
        ASSERT_TRUE(b.client.JoinRoom("Track"));
        // The join reaches the two clients separately, so both views are awaited; a test that
        // starts with only Bob's could still see Ann alone in the room.
        ASSERT_TRUE(
            h.PumpUntil([&] { return b.Has("joined") && a.client.RoomPlayerCount() == 2; }));
    }
    // Declared before the players and so destroyed after them: the service outlives both clients.
    Harness h;
    Player a{"Ann"};
    Player b{"Bob"};
};

}  // namespace

TEST(RaceConnect, GameVersionIsCheckedWithAReason) {
    Harness h;
    ASSERT_EQ(h.startError, "");
    Player ok("Ok"), old("Old");
    ASSERT_TRUE(h.Connect(ok));
    EXPECT_TRUE(ok.Has("connected"));
    EXPECT_TRUE(ok.client.InLobby());
    EXPECT_GE(ok.client.PingMs(), 0);

    vel::net::RaceClientOptions o;
    o.gameVersion = "v0.9";
    // Connect also returns true for a refused client, because its wait ends on "connected" or on a
    // "disconnected" event. The events below tell the two apart.
    ASSERT_TRUE(h.Connect(old, o));
    std::string why = old.Find("disconnected:");
    EXPECT_NE(why.find("\"v0.9\" is not supported"), std::string::npos) << why;
    EXPECT_FALSE(old.Has("connected"));
    // Refusing one client must leave the others connected.
    EXPECT_TRUE(ok.client.IsConnected());
}

TEST(RaceRooms, CreateListJoinAndRefusalsWithReasons) {
    Harness h;
    Player a("Ann"), b("Bob"), c("Cid");
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(h.Connect(b));
    ASSERT_TRUE(h.Connect(c));

    ASSERT_TRUE(a.client.CreateRoom("Alpha"));
    // Nothing is pumped between the two requests, so the first cannot have been answered yet and
    // the client itself turns the second down.
    EXPECT_FALSE(a.client.CreateRoom("Again")) << "a second request while one is pending";
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
    EXPECT_TRUE(a.Has("created"));
    EXPECT_TRUE(a.client.IsMaster());
    EXPECT_EQ(a.client.RoomName(), "Alpha");
    // No size was passed above, so this is the default.
    EXPECT_EQ(a.client.RoomMaxPlayers(), 2);

    ASSERT_TRUE(b.client.RequestRoomList());
    ASSERT_TRUE(h.PumpUntil([&] { return !b.client.Rooms().empty(); }));
    EXPECT_EQ(b.client.Rooms().front(), (RoomInfo{"Alpha", 1, 2, true}));

    // Requests are stored as functions because a client may have only one pending: each is sent
    // after the previous one was answered.
    struct Case {
        std::function<bool()> request;
        std::string expected;
    };
    std::vector<Case> refusals = {
        {[&] { return c.client.CreateRoom("Alpha"); }, "createFailed:Room name already exists"},
        {[&] { return c.client.CreateRoom("Big", 3); },
         "createFailed:A room holds at most 2 players"},
        {[&] { return c.client.JoinRoom("Nowhere"); }, "joinFailed:Room does not exist"},
    };
    for (auto& rc : refusals) {
        // Without this an earlier refusal would end the wait below at once.
        c.events.clear();
        ASSERT_TRUE(rc.request());
        // Six characters give "create" or "joinFa". The first also matches "created", so a room
        // made by mistake ends the wait and fails on the exact text below instead of running into
        // the timeout.
        ASSERT_TRUE(h.PumpUntil([&] { return c.HasPrefix(rc.expected.substr(0, 6)); }))
            << rc.expected;
        EXPECT_TRUE(c.Has(rc.expected)) << c.events.back();
        // A refusal leaves the client in the lobby, ready for the next request.
        EXPECT_TRUE(c.client.InLobby());
    }

    ASSERT_TRUE(b.client.JoinRoom("Alpha"));
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined") && a.client.RoomPlayerCount() == 2; }));
    // Only the player who made the room gets "created"; a joiner gets "joined" alone.
    EXPECT_FALSE(b.Has("created"));
    EXPECT_FALSE(b.client.IsMaster());
    EXPECT_EQ(b.client.MasterId(), a.client.LocalId());
    // Must stop the test on a wrong size, since the next line indexes the list.
    ASSERT_EQ(b.client.Players().size(), 2u);
    EXPECT_EQ(b.client.Players()[0].name, "Ann");

    // Removes the "joinFailed" left by the Nowhere case, which would satisfy the wait below.
    c.events.clear();
    ASSERT_TRUE(c.client.JoinRoom("Alpha"));
    ASSERT_TRUE(h.PumpUntil([&] { return c.HasPrefix("joinFailed"); }));
    EXPECT_TRUE(c.Has("joinFailed:Room is full"));

    // A closed room refuses joiners and leaves the lobby list.
    Player d("Dee");
    ASSERT_TRUE(h.Connect(d));
    ASSERT_TRUE(d.client.CreateRoom("Beta"));
    ASSERT_TRUE(h.PumpUntil([&] { return d.Has("joined"); }));
    ASSERT_TRUE(d.client.CloseRoom());
    // Cid may ask only after the close has taken effect, or the join could still succeed.
    ASSERT_TRUE(h.PumpUntil([&] { return !d.client.RoomOpen(); }));
    c.events.clear();
    ASSERT_TRUE(c.client.JoinRoom("Beta"));
    ASSERT_TRUE(h.PumpUntil([&] { return c.HasPrefix("joinFailed"); }));
    EXPECT_TRUE(c.Has("joinFailed:Room is closed"));
    ASSERT_TRUE(c.client.RequestRoomList());
    // Player records no event for an arriving room list, so a fixed time is pumped instead of
    // waiting for a condition.
    h.PumpFor(50);
    for (const auto& r : c.client.Rooms()) EXPECT_NE(r.name, "Beta");

    // Unnamed rooms get unique names from the service.
    Player e("Eve");
    ASSERT_TRUE(h.Connect(e));
    // Both requests go out before any pumping, so the service has to name two rooms asked for at
    // nearly the same time.
    ASSERT_TRUE(c.client.CreateRoom(""));
    ASSERT_TRUE(e.client.CreateRoom(""));
    ASSERT_TRUE(h.PumpUntil([&] { return c.Has("joined") && e.Has("joined"); }));
    EXPECT_FALSE(c.client.RoomName().empty());
    EXPECT_NE(c.client.RoomName(), e.client.RoomName());
}

TEST(RaceRooms, QuickMatchRandomJoin) {
    Harness h;
    Player a("Ann"), b("Bob"), c("Cid");
    for (auto* p : {&a, &b, &c}) ASSERT_TRUE(h.Connect(*p));
    // The game's quick match: a failed random join hosts an unnamed room.
    a.client.callbacks().onJoinRandomFailed = [&](const std::string& why) {
        // This handler replaces the one that Player installed, so it has to record the event
        // itself.
        a.events.push_back("randomFailed:" + why);
        // Called from inside the failure callback: the failed join must no longer count as pending
        // by then, or this request would be turned down and "joined" would never come.
        a.client.CreateRoom("", 2);
    };
    ASSERT_TRUE(a.client.JoinRandomRoom());
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
    EXPECT_TRUE(a.Has("randomFailed:No open room"));
    // Ann's room has one of two places taken and is the only room, so the random join has to land
    // there.
    ASSERT_TRUE(b.client.JoinRandomRoom());
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined"); }));
    EXPECT_EQ(b.client.RoomName(), a.client.RoomName());
    ASSERT_TRUE(c.client.JoinRandomRoom());
    // The room now holds 2 of 2. Cid still has the recording handler, so the failure is logged and
    // no room is made.
    ASSERT_TRUE(h.PumpUntil([&] { return c.HasPrefix("randomFailed"); }))
        << "a full room is not joinable";
}

TEST_F(RoomOfTwo, MasterIsHandedOnWhenItLeaves) {
    ASSERT_TRUE(a.client.LeaveRoom());
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("left") && b.Has("otherLeft:Ann"); }));
    // Nothing is pumped after the wait, so the news of the hand-over must have come by the time
    // both players know that Ann left.
    EXPECT_TRUE(b.Has("master"));
    EXPECT_TRUE(b.client.IsMaster());
    EXPECT_EQ(b.client.RoomPlayerCount(), 1);
    EXPECT_TRUE(a.client.InLobby());
    // The new master holds the master's rights.
    ASSERT_TRUE(b.client.CloseRoom());
    ASSERT_TRUE(h.PumpUntil([&] { return !b.client.RoomOpen(); }));
}

TEST_F(RoomOfTwo, OnlyCallsThatFitTheirRuleAreRelayed) {
    struct Case {
        Player* from;
        RaceCallTarget target;
        std::string name;
        // How often each player must see the call, the sender included: "All" also comes back to
        // the sender, "Others" does not.
        int toAnn, toBob;
    };
    const auto O = RaceCallTarget::Others, M = RaceCallTarget::Master, A = RaceCallTarget::All;
    // The first seven rows are relayed and the last eight dropped. A call has to fit in name,
    // sender and target together: "SendSyncAvatar" passes from Bob to Others but not to All, and
    // "AskJoinRoom" passes to the master from Bob but not from the master itself.
    std::vector<Case> cases = {
        {&b, M, "AskJoinRoom", 1, 0},
        {&a, O, "SendJoinRoom", 0, 1},
        {&b, O, "SendSyncAvatar", 1, 0},
        {&a, O, "SendNullAvatar", 0, 1},
        {&a, O, "SendSyncServer", 0, 1},
        {&b, M, "SendSyncClient", 1, 0},
        {&a, A, "SendStartGame", 1, 1},
        // dropped: the master's calls from the other player, wrong targets, unknown names
        {&b, A, "SendStartGame", 0, 0},
        {&b, O, "SendSyncServer", 0, 0},
        {&b, O, "SendJoinRoom", 0, 0},
        {&b, O, "SendKickPlayer", 0, 0},
        {&a, M, "AskJoinRoom", 0, 0},
        {&b, A, "SendSyncAvatar", 0, 0},
        {&a, O, "SendSyncClient", 0, 0},
        {&b, O, "Teleport", 0, 0},
    };
    for (const auto& c : cases) {
        // Counts are per row, so both records start empty.
        a.calls.clear();
        b.calls.clear();
        // Returns true for the rows that are dropped as well: the client sends them and the
        // service decides.
        ASSERT_TRUE(c.from->client.SendCall(c.target, c.name, B("x")));
        // A sentinel behind it on the same ordered channel shows the call had its chance.
        ASSERT_TRUE(c.from->client.SendCall(RaceCallTarget::Others, "SendNullAvatar"));
        // The sentinel goes to Others, so only the player who is not the sender can receive it.
        Player* other = c.from == &a ? &b : &a;
        ASSERT_TRUE(h.PumpUntil([&] { return other->CallCount("SendNullAvatar") > 0; }));
        // The sentinel shows only that the other player's copy had its chance; the extra time lets
        // a copy to the sender arrive too, as in Ann's "SendStartGame" to All.
        h.PumpFor(5);
        // Takes the sentinel out of the count when the row tests the same name. In Ann's
        // "SendNullAvatar" row Bob sees two calls, 2 - 1 = 1, while Ann sees none and nothing is
        // subtracted.
        EXPECT_EQ(a.CallCount(c.name) - (c.name == "SendNullAvatar" && other == &a), c.toAnn)
            << c.name;
        EXPECT_EQ(b.CallCount(c.name) - (c.name == "SendNullAvatar" && other == &b), c.toBob)
            << c.name;
        // The sentinel never gets as far as the argument check: in the one row that shares its
        // name Ann is the sender and receives no copy.
        for (const auto& seen : a.calls)
            if (seen.name == c.name) {
                EXPECT_EQ(seen.sender, c.from->client.LocalId());
                EXPECT_EQ(seen.arg, "x");
            }
    }
    // One for each of the eight dropped rows. Dropping a call does not cost the sender its
    // connection, as the next lines check.
    EXPECT_GE(h.service->stats().callsDropped, 8u);
    EXPECT_TRUE(a.client.IsConnected());
    EXPECT_TRUE(b.client.IsConnected());
    EXPECT_FALSE(b.client.CloseRoom()) << "the client does not even try";
}

TEST_F(RoomOfTwo, AJoinerAnnouncesItselfOncePerJoin) {
    // The master appends each announcement to its member list; repeats must not reach it.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob")));
    // Leaving and joining again is what renews the right to announce; the 20 calls above spent the
    // first one.
    ASSERT_TRUE(b.client.LeaveRoom());
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("left"); }));
    // SetUp already recorded a "joined", which would end the wait below too early.
    b.events.clear();
    ASSERT_TRUE(b.client.JoinRoom("Track"));
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined") && b.client.InRoom(); }));
    // A name argument that is not clean text, or too long, is not relayed.
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob\nBob")));
    // These two bad announcements must not use up the one allowed for this join: the valid one
    // after them still gets through.
    ASSERT_TRUE(
        b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", Bytes(kMaxNameBytes + 1, 'b')));
    // After a new join one announcement is welcome again.
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob")));
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob")));
    // Sent last as a sentinel: once Ann sees it, the announcements sent before it have been
    // relayed or dropped.
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Others, "SendNullAvatar"));
    ASSERT_TRUE(h.PumpUntil([&] { return a.CallCount("SendNullAvatar") > 0; }));
    // One for each join. Ann's record is not cleared in between, so it covers the whole test.
    EXPECT_EQ(a.CallCount("AskJoinRoom"), 2);
    for (const auto& c : a.calls) {
        if (c.name == "AskJoinRoom") {
            EXPECT_EQ(c.arg, "Bob");
        }
    }
    // 19 repeats out of the first 20, the two bad names, and one repeat after the second join: 22.
    EXPECT_EQ(h.service->stats().callsDropped, 19u + 2u + 1u);
    EXPECT_TRUE(b.client.IsConnected());
}

TEST_F(RoomOfTwo, NetworkObjectsAreClonesForAllMembersAndGoWithTheirOwner) {
    ASSERT_TRUE(a.client.CreateNetworkObject("PreSyncServer"));
    // The creator is told about its own object through the same callback, so both records fill.
    ASSERT_TRUE(h.PumpUntil([&] { return !a.objects.empty() && !b.objects.empty(); }));
    EXPECT_EQ(b.objects[0].name, "PreSyncServer(Clone)");
    EXPECT_EQ(b.objects[0].ownerId, a.client.LocalId());
    ASSERT_NE(b.client.FindObject("PreSyncServer(Clone)"), nullptr);
    const auto id = b.objects[0].id;
    // Only the owner may stream on an object; the client refuses by itself.
    EXPECT_FALSE(b.client.SendStreamFrame(id, B("not mine")));

    ASSERT_TRUE(a.client.LeaveRoom());
    // Player keeps destroyed objects in its list, so the removal is seen through the event and
    // through FindObject.
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("destroyed:PreSyncServer(Clone)"); }));
    EXPECT_EQ(b.client.FindObject(id), nullptr);
}

TEST_F(RoomOfTwo, StreamCarriesFramesUpTo64KiB) {
    ASSERT_TRUE(a.client.CreateNetworkObject("PreSyncServer"));
    ASSERT_TRUE(h.PumpUntil([&] { return !b.objects.empty(); }));
    const auto id = b.objects[0].id;
    // Exactly the limit, which must still pass; one byte more is refused further down.
    Bytes big(kMaxPayloadBytes);
    // Neighbouring bytes differ and the pattern repeats only every 256 bytes: index 37 gives 259,
    // stored as 3. Most misplaced or missing pieces would therefore show in the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(a.client.SendStreamFrame(id, big));
    ASSERT_TRUE(h.PumpUntil([&] { return !b.frames.empty(); }));
    EXPECT_EQ(b.frames[0].data, big);
    Bytes tooBig(kMaxPayloadBytes + 1);
    // The client refuses the frame before sending, so the connection stays up.
    EXPECT_FALSE(a.client.SendStreamFrame(id, tooBig));
    EXPECT_TRUE(a.client.IsConnected());
}

TEST(RaceStream, LatestFrameWinsWhenTheReceiverLags) {
    // A stream backlog of one byte: any unacknowledged data towards Bob holds his frames back.
    Harness h([](RaceServiceConfig& c) { c.streamBacklogBytes = 1; });
    Player a("Ann"), b("Bob");
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(h.Connect(b));
    ASSERT_TRUE(a.client.CreateRoom("Track"));
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
    ASSERT_TRUE(b.client.JoinRoom("Track"));
    ASSERT_TRUE(a.client.CreateNetworkObject("PreSyncServer"));
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined") && !b.objects.empty(); }));
    h.PumpFor(30);  // let every acknowledgement settle
    const auto id = b.objects[0].id;

    // Bob stops polling; a call to him stays unacknowledged, then Ann sends 20 frames.
    std::vector<Player*> all = h.players;
    // Step polls only the players in this list. Leaving Bob out stops his ENet host from
    // acknowledging anything.
    h.players = {&a};
    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendNullAvatar"));
    for (int i = 1; i <= 20; ++i) {
        // Frames are numbered so that the last one can be told from a stale one.
        ASSERT_TRUE(a.client.SendStreamFrame(id, B("frame " + std::to_string(i))));
        // Gives each frame time to reach the service before the next, so that they replace one
        // another there.
        h.PumpFor(5);
    }
    // While Bob is held back, each newer frame replaces the waiting one, at most 19 times for 20
    // frames; 15 leaves room for timing.
    EXPECT_GE(h.service->stats().framesSuperseded, 15u);
    // Bob is polled again and acknowledges the call, which clears the backlog and releases the
    // waiting frame.
    h.players = all;
    ASSERT_TRUE(h.PumpUntil([&] { return !b.frames.empty(); }));
    // Lets any further frames arrive, so that the last one and the total are judged on the full
    // record.
    h.PumpFor(50);
    ASSERT_FALSE(b.frames.empty());
    EXPECT_EQ(std::string(b.frames.back().data.begin(), b.frames.back().data.end()), "frame 20");
    EXPECT_LE(b.frames.size(), 3u) << "stale frames were relayed";
}

TEST_F(RoomOfTwo, KickRemovesTheNamedPlayerInTheService) {
    // A name that matches nobody removes nobody.
    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendKickPlayer", B("Nobody")));
    ASSERT_TRUE(h.PumpUntil([&] { return b.CallCount("SendKickPlayer") == 1; }));
    // A wrong removal would arrive after the call, so it gets time to show up.
    h.PumpFor(20);
    EXPECT_TRUE(b.client.InRoom());

    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendKickPlayer", B("Bob")));
    // Player only records the call and never leaves by itself, so "left" has to be the work of the
    // service.
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("left") && a.Has("otherLeft:Bob"); }));
    EXPECT_EQ(b.CallCount("SendKickPlayer"), 2) << "the game still sees the call";
    EXPECT_TRUE(b.client.InLobby());
    EXPECT_EQ(a.client.RoomPlayerCount(), 1);
    EXPECT_TRUE(a.client.IsMaster());
}
