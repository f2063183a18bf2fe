// RaceClient against the real velmora-race program: the game's quick match and race start,
// the live picture, the --status mode, and losing the service.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Engine.hpp"
#include "platform/net/Jpeg.hpp"
#include "platform/net/RaceClient.hpp"
#include "platform/net/RaceClients.hpp"

// Runs the race service as a child process on a free loopback port and drives several clients
// against it from a single thread. Tests wait by polling, through PollUntil or through engine
// frames that reach the RaceClients system, and the client callbacks write results into locals or
// Device records for the assertions to read. The long service test is one chain: connecting,
// matching, the start calls, pictures, status and shutdown each build on the state left by the
// step before, so its steps can't be reordered.
extern char** environ;

using namespace vel::net;

namespace {

using Clock = std::chrono::steady_clock;

// The socket is closed before the number is returned, so the service can bind that port itself, or
// a test can use it as an address where nobody answers.
std::uint16_t FreeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero from a{}, which asks the system to pick a port; getsockname then
    // reads back which one it chose.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    // The port comes back in network byte order. On a little-endian machine 8080 would otherwise
    // read as 36895.
    return ntohs(a.sin_port);
}

// The service binary as a child process.
struct Service {
    // Returns once the process is spawned, not once it listens, so callers must wait for a
    // connection. A failed spawn leaves pid at -1, which the test checks and Stop ignores.
    explicit Service(std::uint16_t port) {
        std::string listen = "127.0.0.1:" + std::to_string(port);
        const char* argv[] = {VELMORA_RACE_BIN, "--listen", listen.c_str(),
                              "--log-level",    "warn",     nullptr};
        if (posix_spawn(&pid, VELMORA_RACE_BIN, nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            pid = -1;
    }
    // A failed ASSERT returns from the test body early; the destructor still ends the child then.
    ~Service() { Stop(); }
    void Stop() {
        // Makes a second Stop harmless, and keeps -1 away from kill, where it would signal every
        // process the user may signal.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        // Blocks until the child has exited and reaps it, so the service is gone when Stop
        // returns.
        waitpid(pid, &status, 0);
        pid = -1;
    }
    pid_t pid = -1;
};

// Each round polls every client once and only then checks done, so callbacks have run before the
// condition is read. All clients that take part in an exchange must be listed, or the answer the
// test waits for may never be sent. False means the time ran out.
bool PollUntil(std::initializer_list<RaceClient*> clients, const std::function<bool()>& done,
               int timeoutMs = 3000) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        for (auto* c : clients) c->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Collects standard output until the command closes it. A failed start gives an empty string and
// the exit code is dropped, so callers judge by the text.
std::string RunStatus(std::uint16_t port) {
    std::string cmd = std::string(VELMORA_RACE_BIN) + " --status 127.0.0.1:" + std::to_string(port);
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
        pclose(f);
    }
    return out;
}

}  // namespace

TEST(RaceClient, RequestsAreRefusedWhileOfflineAndAnUnreachableServiceIsReported) {
    RaceClient c;
    EXPECT_FALSE(c.CreateRoom("Room1"));
    EXPECT_FALSE(c.JoinRandomRoom());
    EXPECT_FALSE(c.SendCall(RaceCallTarget::Others, "SendNullAvatar"));
    EXPECT_EQ(c.PingMs(), -1);
    std::string reason;
    c.callbacks().onDisconnected = [&](const std::string& r) { reason = r; };
    RaceClientOptions o;
    o.connectTimeoutMs = 300;
    // True only means that the attempt has begun; its failure arrives later through
    // onDisconnected, during a poll.
    ASSERT_TRUE(c.Connect("127.0.0.1", FreeUdpPort(), o));
    EXPECT_FALSE(c.Connect("127.0.0.1", 1, o)) << "already connecting";
    ASSERT_TRUE(PollUntil({&c}, [&] { return !reason.empty(); }));
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.IsConnecting());
}

// The frame loop polls the clients it holds; one a callback removes is not polled again,
// even later in the same frame, and one added twice reports once.
TEST(RaceClient, FramesPollTheClientsTheLoopHolds) {
    vel::Engine& engine = vel::Engine::Get();
    RaceClients& loop = RaceClients::System();
    engine.AddSystem(&loop, vel::FramePhase::network);
    RaceClient first, second, twice;
    int firstLost = 0, secondLost = 0, twiceLost = 0;
    first.callbacks().onDisconnected = [&](const std::string&) {
        ++firstLost;
        // Removes a client while the loop is in the middle of its round, before second has had its
        // turn.
        loop.Remove(&second);
    };
    second.callbacks().onDisconnected = [&](const std::string&) { ++secondLost; };
    twice.callbacks().onDisconnected = [&](const std::string&) { ++twiceLost; };
    RaceClientOptions o;
    o.connectTimeoutMs = 50;
    const std::uint16_t port = FreeUdpPort();  // nothing answers there
    for (RaceClient* c : {&first, &second, &twice}) ASSERT_TRUE(c->Connect("127.0.0.1", port, o));
    loop.Add(&first);
    loop.Add(&second);  // times out no earlier than the first, which is polled before it
    loop.Add(&twice);
    loop.Add(&twice);

    // Runs the full 400 ms, eight times the connect timeout, instead of stopping at the first
    // loss, so a repeated report from twice or a late one from second would show in the counters.
    const auto until = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < until) {
        engine.Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(firstLost, 1);
    EXPECT_EQ(twiceLost, 1);
    EXPECT_EQ(secondLost, 0);
    EXPECT_TRUE(second.IsConnecting()) << "no longer polled";
    EXPECT_FALSE(loop.Has(&second));
    // The loop holds pointers to these locals, so they must be taken out before the test returns.
    loop.Remove(&first);
    loop.Remove(&twice);
    engine.RemoveSystem(&loop);
}

TEST(RaceClient, QuickMatchRaceStartAndLivePictureThroughTheService) {
    const std::uint16_t port = FreeUdpPort();
    Service service(port);
    ASSERT_GT(service.pid, 0);

    // One player's end of the match. syncWrite is the id of the object it created and streams on;
    // syncRead is the other player's object.
    struct Device {
        explicit Device(std::string n) : name(std::move(n)) {}
        std::string name;
        RaceClient client;
        std::vector<std::string> names;  // listNamePlayer
        bool started = false, lost = false, opponentLeft = false;
        const RaceObject* syncRead = nullptr;
        std::uint32_t syncWrite = 0;
        JpegImage picture;
        int pictures = 0;
    };
    Device m("Ann"), o("Bob");
    for (Device* d : {&m, &o}) {
        auto& cb = d->client.callbacks();
        // The lambdas below outlive this loop body. They copy d, which changes with each turn,
        // while c refers to the client inside the Device, which stays in place.
        RaceClient& c = d->client;
        // Ann joins first and finds no room, so this fallback makes her the master; Bob's later
        // join finds her room.
        cb.onJoinRandomFailed = [&c](const std::string&) { c.CreateRoom("", 2); };
        // Slot 0 is the room's creator, and the AskJoinRoom answer relies on that order.
        cb.onRoomCreated = [d] { d->names = {d->name}; };
        cb.onRoomJoined = [d, &c] {
            if (!c.IsMaster()) {
                std::string n = d->name;
                c.SendCall(RaceCallTarget::Master, "AskJoinRoom",
                           {reinterpret_cast<const std::uint8_t*>(n.data()), n.size()});
            }
        };
        cb.onObjectCreated = [d, &c](const RaceObject& obj) {
            // Without the owner test, the other player's object would overwrite the id this side
            // streams on.
            if (obj.ownerId == c.LocalId()) d->syncWrite = obj.id;
        };
        cb.onRemoteCall = [d, &c](const std::string& name, std::span<const std::uint8_t> arg,
                                  const RacePlayer&) {
            std::string text(arg.begin(), arg.end());
            if (name == "AskJoinRoom") {
                d->names.push_back(text);
                std::string all = d->names[0] + ";" + d->names[1];
                c.SendCall(RaceCallTarget::Others, "SendJoinRoom",
                           {reinterpret_cast<const std::uint8_t*>(all.data()), all.size()});
            } else if (name == "SendJoinRoom") {
                // "Ann;Bob" splits at index 3 into "Ann" and "Bob", so the first name must not
                // contain a semicolon.
                d->names = {text.substr(0, text.find(';')), text.substr(text.find(';') + 1)};
            } else if (name == "SendSyncServer") {
                d->syncRead = c.FindObject("PreSyncServer(Clone)");
                // Created before the call goes out, because the master looks the object up as soon
                // as SendSyncClient arrives, without waiting for it.
                c.CreateNetworkObject("PreSyncClient");
                c.SendCall(RaceCallTarget::Master, "SendSyncClient");
            } else if (name == "SendSyncClient") {
                d->syncRead = c.FindObject("PreSyncClient(Clone)");
                // All rather than Others: the master's own started flag is set only by receiving
                // this call.
                c.SendCall(RaceCallTarget::All, "SendStartGame");
            } else if (name == "SendStartGame") {
                d->started = true;
            }
        };
        cb.onStreamFrame = [d](const RaceObject&, std::span<const std::uint8_t> f) {
            // Only frames that decode are counted.
            if (DecodeJpeg(f, d->picture).ok) ++d->pictures;
        };
        cb.onOtherPlayerDisconnected = [d](const RacePlayer&) { d->opponentLeft = true; };
        cb.onDisconnected = [d](const std::string& why) { d->lost = !why.empty(); };
    }

    // The service needs a moment to bind; the connect retries until then.
    RaceClientOptions opt;
    opt.playerName = "Ann";
    ASSERT_TRUE(m.client.Connect("127.0.0.1", port, opt));
    ASSERT_TRUE(PollUntil(
        {&m.client}, [&] { return m.client.IsConnected(); }, 5000));
    ASSERT_TRUE(m.client.JoinRandomRoom());
    ASSERT_TRUE(PollUntil({&m.client}, [&] { return m.client.InRoom(); }));
    EXPECT_TRUE(m.client.IsMaster());
    opt.playerName = "Bob";
    ASSERT_TRUE(o.client.Connect("127.0.0.1", port, opt));
    ASSERT_TRUE(PollUntil({&o.client}, [&] { return o.client.IsConnected(); }));
    ASSERT_TRUE(o.client.JoinRandomRoom());
    // Ann must be polled too, since her handler sends the list that fills Bob's names.
    ASSERT_TRUE(PollUntil({&m.client, &o.client}, [&] { return o.names.size() == 2; }));
    EXPECT_EQ(o.names, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(m.client.RoomPlayerCount(), 2);
    EXPECT_GE(o.client.PingMs(), 0);

    // StartGame on the master.
    ASSERT_TRUE(m.client.CloseRoom());
    ASSERT_TRUE(m.client.CreateNetworkObject("PreSyncServer"));
    ASSERT_TRUE(PollUntil({&m.client, &o.client},
                          [&] { return o.client.FindObject("PreSyncServer(Clone)"); }));
    ASSERT_TRUE(m.client.SendCall(RaceCallTarget::Others, "SendSyncServer"));
    // One call sets off the chain: SendSyncServer to Bob, SendSyncClient back to Ann, then
    // SendStartGame to both.
    ASSERT_TRUE(PollUntil({&m.client, &o.client}, [&] { return m.started && o.started; }));
    ASSERT_NE(m.syncRead, nullptr);
    ASSERT_NE(o.syncRead, nullptr);

    // Live pictures both ways, 60x80 JPEG.
    std::vector<std::uint8_t> px(60 * 80 * 3, 90), jpeg;
    ASSERT_TRUE(EncodeJpeg(px, 60, 80, PixelFormat::RGB, 70, jpeg).ok);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(m.client.SendStreamFrame(m.syncWrite, jpeg));
        ASSERT_TRUE(o.client.SendStreamFrame(o.syncWrite, jpeg));
        // The condition is never true, so this just keeps both clients running for 20 ms between
        // frames. Afterwards one picture each way is enough; the test doesn't demand all five.
        PollUntil(
            {&m.client, &o.client}, [] { return false; }, 20);
    }
    ASSERT_TRUE(
        PollUntil({&m.client, &o.client}, [&] { return m.pictures > 0 && o.pictures > 0; }));
    EXPECT_EQ(o.picture.width, 60);
    EXPECT_EQ(o.picture.height, 80);

    std::string status = RunStatus(port);
    EXPECT_NE(status.find("\"roomCount\":1"), std::string::npos) << status;

    // The opponent crashes out: it leaves, the master hears of it.
    ASSERT_TRUE(o.client.LeaveRoom());
    ASSERT_TRUE(PollUntil({&m.client, &o.client}, [&] { return m.opponentLeft; }));

    service.Stop();
    // Bob has left the room but not the service, so he must hear of the loss as well.
    ASSERT_TRUE(PollUntil({&m.client, &o.client}, [&] { return m.lost && o.lost; }));
    EXPECT_FALSE(m.client.IsConnected());
}
