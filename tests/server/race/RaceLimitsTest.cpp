// Hostile and broken peers are cut off while a race next to them carries on; timeouts;
// the simulated-loss race; the status query.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "RaceTestHarness.hpp"
#include "server/race/RaceStatusQuery.hpp"

using namespace vel::race;
using namespace vel::race::testing;
using vel::net::RaceCallTarget;

namespace {

// Leaves Ann as the master of "Track" with Bob inside it. The id comes back through a reference
// because gtest's ASSERT macros only work in a function that returns void.
void StartRace(Harness& h, Player& a, Player& b, std::uint32_t& objectOfAnn) {
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(h.Connect(b));
    ASSERT_TRUE(a.client.CreateRoom("Track"));
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
    ASSERT_TRUE(b.client.JoinRoom("Track"));
    ASSERT_TRUE(a.client.CreateNetworkObject("PreSyncServer"));
    // Ann's object may be created before or after Bob gets in, so the wait asks for both;
    // objects[0] below needs at least one entry.
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined") && !b.objects.empty(); }));
    objectOfAnn = b.objects[0].id;
}

// A well-formed Hello. A raw peer sends it first, so that whatever it sends next is judged as
// coming from a peer past the handshake.
Bytes HelloBytes() {
    return Encode(Hello{"v1.0", "Mallory"});
}

// Raw wire bytes: the encoder refuses texts that are not clean, a hostile peer does not.
void PutStr(Bytes& out, std::string_view s) {
    // The length goes out as two bytes, low byte first: "v1.0" becomes 4, 0 and then its four
    // characters.
    out.push_back(static_cast<std::uint8_t>(s.size()));
    out.push_back(static_cast<std::uint8_t>(s.size() >> 8));
    out.insert(out.end(), s.begin(), s.end());
}
// Header, name and the closing 2 are laid out as the encoder does it, so the name is the one thing
// that can be refused.
Bytes RawCreateRoom(std::string_view name) {
    Bytes m = {kProtocolVersion, static_cast<std::uint8_t>(MsgType::CreateRoom)};
    PutStr(m, name);
    m.push_back(2);
    return m;
}
Bytes RawCall(std::string_view name) {
    Bytes m = {kProtocolVersion, static_cast<std::uint8_t>(MsgType::Call),
               static_cast<std::uint8_t>(CallTarget::Others)};
    PutStr(m, name);
    // Four zero bytes give an empty payload. The message is complete, which leaves the name as the
    // reason for a refusal.
    m.insert(m.end(), {0, 0, 0, 0});
    return m;
}

}  // namespace

TEST(RaceLimits, HostilePeersAreDisconnectedAndTheRaceCarriesOn) {
    // The flood case sends 400 messages at once, four times this burst, while each other case
    // sends just a Hello and one message.
    Harness h([](RaceServiceConfig& c) {
        c.messagesPerSecond = 50;
        c.messageBurst = 100;
    });
    Player a("Ann"), b("Bob");
    std::uint32_t obj = 0;
    StartRace(h, a, b, obj);

    struct Case {
        std::string what;
        std::function<void(RawPeer&)> attack;
        DisconnectCode expected;
    };
    // Starts as a frame with the largest payload and ends 100 bytes over the cap for client
    // messages. Expecting TooLarge and not Malformed also checks that the size is judged before
    // the content.
    Bytes oversized = Encode(StreamFrame{1, 1, Bytes(kMaxPayloadBytes)});
    oversized.resize(kMaxClientMessageBytes + 100, 0);
    // Far past the cap: ENet alone would drop these without a word and keep the sender.
    const Bytes huge(200 * 1024, 0x5a);
    std::vector<Case> cases = {
        {"oversized", [&](RawPeer& r) { r.Send(oversized); }, DisconnectCode::TooLarge},
        {"200 KB reliable", [&](RawPeer& r) { r.Send(huge); }, DisconnectCode::TooLarge},
        {"200 KB unreliable stream",
         [&](RawPeer& r) { r.Send(huge, kChannelStream, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT); },
         DisconnectCode::TooLarge},
        {"room name not UTF-8", [](RawPeer& r) { r.Send(RawCreateRoom("\xFF\xFERace")); },
         DisconnectCode::Malformed},
        {"room name with a control character",
         [](RawPeer& r) { r.Send(RawCreateRoom("Race\x1B[2J")); }, DisconnectCode::Malformed},
        {"call name cut inside a character",
         [](RawPeer& r) { r.Send(RawCall("SendNullAvatar\xE2\x82")); }, DisconnectCode::Malformed},
        {"garbage",
         [](RawPeer& r) {
             r.Send({0x01, 0xEE, 1, 2, 3});
         },
         DisconnectCode::Malformed},
        {"truncated",
         [](RawPeer& r) {
             // The call announces three payload bytes, but after pop_back only "ab" is left.
             Bytes m = Encode(Call{CallTarget::Others, "AskJoinRoom", B("abc")});
             m.pop_back();
             r.Send(m);
         },
         DisconnectCode::Malformed},
        {"lying length",
         [](RawPeer& r) {
             // The name claims 65535 bytes and the message ends right after the claim.
             r.Send({kProtocolVersion, static_cast<std::uint8_t>(MsgType::JoinRoom), 0xff, 0xff});
         },
         DisconnectCode::Malformed},
        {"service message",
         [](RawPeer& r) {
             // Welcome decodes without error, but it is a message the service sends and never one
             // it accepts.
             r.Send(Encode(Welcome{1, 1, "x"}));
         },
         DisconnectCode::Malformed},
        {"stream on control channel",
         [](RawPeer& r) {
             // No channel is given here, so the frame leaves on the default one and not on
             // kChannelStream, where the same message type would belong.
             r.Send(Encode(StreamFrame{1, 1, B("x")}));
         },
         DisconnectCode::Malformed},
        {"flood",
         [](RawPeer& r) {
             // Each KeepAlive is valid by itself; the number of them is what breaks the limit.
             for (int i = 0; i < 400; ++i) r.Send(Encode(KeepAlive{}));
         },
         DisconnectCode::RateLimited},
    };
    for (auto& c : cases) {
        RawPeer r;
        h.Add(r);
        r.Connect(h.service->port());
        ASSERT_TRUE(h.PumpUntil([&] { return r.connected; })) << c.what;
        r.Send(HelloBytes());
        // The answer to the Hello must be in before the case runs, or the peer could be cut for
        // something it did during the handshake.
        ASSERT_TRUE(h.PumpUntil([&] { return !r.received.empty(); })) << c.what;
        c.attack(r);
        ASSERT_TRUE(h.PumpUntil([&] { return r.disconnected; })) << c.what;
        // The code is compared as well, so a peer that was dropped for another reason, such as a
        // timeout, does not pass.
        EXPECT_EQ(r.code, static_cast<std::uint32_t>(c.expected)) << c.what;
        // The peer is a local of this pass, so the harness has to forget it before it is
        // destroyed.
        h.raws.clear();

        // The race next door still works: a call and a frame get through.
        b.calls.clear();
        // Without clearing both lists, the call and frame from the previous pass would satisfy the
        // wait below at once.
        b.frames.clear();
        ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendNullAvatar"));
        ASSERT_TRUE(a.client.SendStreamFrame(obj, B(c.what)));
        ASSERT_TRUE(h.PumpUntil([&] { return !b.calls.empty() && !b.frames.empty(); }))
            << "after " << c.what;
    }
    // One count for each of the 12 cases: the flood counts once however many messages it sent, and
    // Ann and Bob add nothing.
    EXPECT_EQ(h.service->stats().peersBroken, cases.size());
    EXPECT_EQ(h.service->stats().rooms, 1u) << "no hostile room was made";
    EXPECT_TRUE(a.client.IsConnected() && b.client.IsConnected());
}

TEST(RaceLimits, SilentPeersTimeOutButPlayingClientsStay) {
    Harness h([](RaceServiceConfig& c) {
        c.handshakeTimeoutMs = 150;
        c.idleTimeoutMs = 300;
    });
    Player a("Ann");
    ASSERT_TRUE(h.Connect(a));
    // The first peer connects and never speaks, the second says Hello once and then falls silent,
    // so each runs into a different one of the two limits.
    RawPeer mute, quiet;
    h.Add(mute);
    h.Add(quiet);
    mute.Connect(h.service->port());
    quiet.Connect(h.service->port());
    ASSERT_TRUE(h.PumpUntil([&] { return mute.connected && quiet.connected; }));
    quiet.Send(HelloBytes());
    ASSERT_TRUE(h.PumpUntil([&] { return mute.disconnected && quiet.disconnected; }));
    EXPECT_EQ(mute.code, static_cast<std::uint32_t>(DisconnectCode::HandshakeTimeout));
    EXPECT_EQ(quiet.code, static_cast<std::uint32_t>(DisconnectCode::IdleTimeout));
    // 400 ms is longer than the idle limit of 300 ms, so a client that sent nothing would be cut
    // within this stretch.
    h.PumpFor(400);  // the client's keep-alive keeps it in
    EXPECT_TRUE(a.client.IsConnected());
}

TEST(RaceLimits, PeersPerAddressAreCapped) {
    Harness h([](RaceServiceConfig& c) { c.maxPeersPerAddress = 2; });
    Player a("Ann"), b("Bob"), c("Cid");
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(h.Connect(b));
    // Ann and Bob fill the two places. Connect is expected to return true for Cid as well: it
    // reports that the attempt came to an end, and the refusal is read from his events.
    ASSERT_TRUE(h.Connect(c));
    EXPECT_EQ(c.Find("disconnected:"), "disconnected:too many connections from this address");
    EXPECT_TRUE(a.client.IsConnected() && b.client.IsConnected());
}

TEST(RaceLimits, RaceExchangeCompletesAtTenPercentLoss) {
    Harness h([](RaceServiceConfig& c) {
        c.lossRate = 0.1;
        c.lossSeed = 11;
    });
    vel::net::RaceClientOptions lossy;
    lossy.simulatedLoss = 0.1;
    Player a("Ann"), b("Bob");
    // The service and the two clients each get a fixed seed of their own (11, 3 and 4), so their
    // losses do not follow one shared pattern.
    lossy.lossSeed = 3;
    ASSERT_TRUE(h.Connect(a, lossy));
    lossy.lossSeed = 4;
    ASSERT_TRUE(h.Connect(b, lossy));

    // The game's race start, call by call.
    ASSERT_TRUE(a.client.CreateRoom("Track"));
    // Lost reliable messages have to be sent again, which takes time, hence the 5 seconds for each
    // step.
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }, 5000));
    ASSERT_TRUE(b.client.JoinRoom("Track"));
    ASSERT_TRUE(h.PumpUntil([&] { return b.Has("joined"); }, 5000));
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "AskJoinRoom", B("Bob")));
    // Exactly one: a message repeated because of loss must not reach the game twice.
    ASSERT_TRUE(h.PumpUntil([&] { return a.CallCount("AskJoinRoom") == 1; }, 5000));
    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendJoinRoom", B("Ann;Bob")));
    ASSERT_TRUE(a.client.CloseRoom());
    ASSERT_TRUE(a.client.CreateNetworkObject("PreSyncServer"));
    // Sent right behind the object with no wait between them. Order is kept, so once Bob has this
    // call he must already have the object, which is checked below.
    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::Others, "SendSyncServer"));
    ASSERT_TRUE(h.PumpUntil([&] { return b.CallCount("SendSyncServer") == 1; }, 5000));
    // An object is created under its plain name and found under that name with "(Clone)" added.
    ASSERT_NE(b.client.FindObject("PreSyncServer(Clone)"), nullptr) << "created before the call";
    ASSERT_TRUE(b.client.CreateNetworkObject("PreSyncClient"));
    ASSERT_TRUE(b.client.SendCall(RaceCallTarget::Master, "SendSyncClient"));
    ASSERT_TRUE(h.PumpUntil([&] { return a.CallCount("SendSyncClient") == 1; }, 5000));
    ASSERT_NE(a.client.FindObject("PreSyncClient(Clone)"), nullptr);
    // All includes the sender, so the wait below expects one call at Ann's end too.
    ASSERT_TRUE(a.client.SendCall(RaceCallTarget::All, "SendStartGame"));
    ASSERT_TRUE(h.PumpUntil(
        [&] { return a.CallCount("SendStartGame") == 1 && b.CallCount("SendStartGame") == 1; },
        5000));

    // One second of pictures both ways at 20 a second, 3 KB each (a few fragments).
    const auto mine = [](Player& p, const char* n) { return p.client.FindObject(n)->id; };
    const auto annObj = mine(a, "PreSyncServer(Clone)"), bobObj = mine(b, "PreSyncClient(Clone)");
    for (int i = 0; i < 20; ++i) {
        // Each byte of the frame holds its number, 0 to 19, which the order check below reads from
        // data[0].
        Bytes f(3000, static_cast<std::uint8_t>(i));
        ASSERT_TRUE(a.client.SendStreamFrame(annObj, f));
        ASSERT_TRUE(b.client.SendStreamFrame(bobObj, f));
        h.PumpFor(50);
    }
    h.PumpFor(200);
    // A quarter of the 20 frames is enough, because pictures may be lost on the way, unlike the
    // calls above.
    EXPECT_GE(a.frames.size(), 5u);
    EXPECT_GE(b.frames.size(), 5u);
    // Gaps are allowed, repeats and steps back are not: 3, 4, 7 passes, while 3, 3 or 4, 3 fails.
    for (std::size_t i = 1; i < b.frames.size(); ++i)
        EXPECT_LT(b.frames[i - 1].data[0], b.frames[i].data[0]) << "frames arrive in order";
    EXPECT_TRUE(a.client.IsConnected() && b.client.IsConnected());
}

TEST(RaceStatus, StatusQueryReportsRoomsAndPeers) {
    Harness h;
    Player a("Ann");
    ASSERT_TRUE(h.Connect(a));
    ASSERT_TRUE(a.client.CreateRoom("Alpha"));
    ASSERT_TRUE(h.PumpUntil([&] { return a.Has("joined"); }));
    // The query blocks, so the service runs on its own thread meanwhile.
    std::atomic<bool> stop{false};
    // Until the join, the harness must not be pumped on this thread, or two threads would poll the
    // same service.
    std::thread serviceThread([&] {
        while (!stop) h.service->Poll(2);
    });
    std::string error;
    auto json = QueryStatus("127.0.0.1", h.service->port(), 2000, error);
    // Stop and join come before the first ASSERT: a failed one leaves the test, and destroying a
    // thread that was not joined ends the whole process.
    stop = true;
    serviceThread.join();
    ASSERT_TRUE(json) << error;
    auto j = nlohmann::json::parse(*json);
    EXPECT_EQ(j["roomCount"], 1);
    EXPECT_EQ(j["rooms"][0]["name"], "Alpha");
    EXPECT_EQ(j["rooms"][0]["players"], 1);
    EXPECT_EQ(j["playersInRooms"], 1);

    // With no service on the port, the query gives up within 300 ms and returns an empty result
    // with the reason in error.
    auto none = QueryStatus("127.0.0.1", 1, 300, error);
    EXPECT_FALSE(none);
    EXPECT_FALSE(error.empty());
}

TEST(RaceStatus, RoomNameThatIsNotUtf8NeitherExistsNorStopsTheStatus) {
    Harness h;
    Player a("Ann"), b("Bob");
    std::uint32_t obj = 0;
    StartRace(h, a, b, obj);
    // Two peers, because broken text is tried in two places: a room name after a good Hello, and
    // the player name in the Hello itself.
    RawPeer mallory, badName;
    h.Add(mallory);
    h.Add(badName);
    mallory.Connect(h.service->port());
    badName.Connect(h.service->port());
    ASSERT_TRUE(h.PumpUntil([&] { return mallory.connected && badName.connected; }));
    mallory.Send(HelloBytes());
    Bytes hello = {kProtocolVersion, static_cast<std::uint8_t>(MsgType::Hello)};
    PutStr(hello, "v1.0");
    // 0xC3 opens a two-byte character, but 0x28 is a plain "(" and cannot continue it.
    PutStr(hello, "\xC3\x28name");
    badName.Send(hello);
    ASSERT_TRUE(h.PumpUntil([&] { return !mallory.received.empty() && badName.disconnected; }));
    EXPECT_EQ(badName.code, static_cast<std::uint32_t>(DisconnectCode::Malformed));
    mallory.Send(RawCreateRoom("\xC3\x28\xA0\xA1"));
    ASSERT_TRUE(h.PumpUntil([&] { return mallory.disconnected; }));
    EXPECT_EQ(mallory.code, static_cast<std::uint32_t>(DisconnectCode::Malformed));

    // An operator's status query, as velmora-race --status sends it.
    std::atomic<bool> stop{false};
    std::thread serviceThread([&] {
        while (!stop) h.service->Poll(2);
    });
    std::string error;
    // JSON must be valid UTF-8, so a broken name in the room list would spoil the reply for the
    // good room as well.
    auto json = QueryStatus("127.0.0.1", h.service->port(), 2000, error);
    stop = true;
    serviceThread.join();
    ASSERT_TRUE(json) << error;
    auto j = nlohmann::json::parse(*json);
    EXPECT_EQ(j["roomCount"], 1);
    EXPECT_EQ(j["rooms"][0]["name"], "Track");
    // Both refused peers are counted, the one cut at its Hello and the one cut at its room name.
    EXPECT_EQ(j["peersDisconnectedForLimits"], 2);

    // The race goes on.
    b.frames.clear();
    ASSERT_TRUE(a.client.SendStreamFrame(obj, B("still racing")));
    ASSERT_TRUE(h.PumpUntil([&] { return !b.frames.empty(); }));
    EXPECT_TRUE(a.client.IsConnected() && b.client.IsConnected());
}
