// The velmora-race service: lobby, rooms of two, master client, checked remote calls,
// network-created objects and their latest-frame-wins stream, over one ENet host. A node runs
// one of these per event loop (see RaceNode); on its own it is a whole one-loop service.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/net/RaceProtocol.hpp"
#include "server/race/RaceServiceConfig.hpp"
#include "server/race/RoomDirectory.hpp"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace vel::race {

class RaceService {
  public:
    struct Stats {
        std::uint64_t framesRelayed = 0;
        std::uint64_t framesSuperseded = 0;  // replaced by a newer frame before they went out
        std::uint64_t framesDropped = 0;     // from a peer that does not own the object
        std::uint64_t callsRelayed = 0;
        std::uint64_t callsDropped = 0;  // did not fit the call's target rule
        std::uint64_t peersBroken = 0;   // disconnected for breaking a limit
        std::uint64_t redirects = 0;     // peers sent to another loop or node
        std::size_t peers = 0;
        std::size_t rooms = 0;
        std::size_t inLobby = 0;
        std::size_t inRooms = 0;
    };

    explicit RaceService(RaceServiceConfig config);
    // Makes this service loop `loop` of a node: rooms are found and claimed through
    // `directory` (used on this loop's thread only), and a status request is answered with
    // `status()`. Without it the service keeps its own one-loop directory. Before Start().
    RaceService(RaceServiceConfig config, std::unique_ptr<RoomDirectory> directory, int loop,
                std::function<std::string()> status);
    ~RaceService();
    RaceService(const RaceService&) = delete;
    RaceService& operator=(const RaceService&) = delete;

    // Binds the UDP port; returns an error text on failure.
    std::optional<std::string> Start();
    // The bound port (useful when the settings asked for port 0).
    std::uint16_t port() const { return port_; }

    // One step: waits up to `timeoutMs` for traffic, handles what arrived, runs the timers
    // and sends what is due. All work happens inside this call, on the caller's thread.
    void Poll(std::uint32_t timeoutMs);
    // Polls until `stop` is set, then says goodbye to every peer.
    void Run(const std::atomic<bool>& stop);
    // Disconnects every peer with a shutdown notice and gives ENet a moment to send it.
    void Shutdown();

    // This loop's own status (the rooms and peers it holds).
    std::string StatusJson() const;
    // Safe to call from any thread while the loop runs.
    Stats stats() const;
    int loop() const { return loop_; }
    const RaceServiceConfig& config() const { return config_; }

  private:
    using Clock = std::chrono::steady_clock;

    struct Bucket {
        double tokens = 0;
        double rate = 0;
        double burst = 0;
        Clock::time_point last;
        bool Take(double n, Clock::time_point now);
    };

    struct Room;

    enum class PeerState { Handshake, Lobby, Closing };

    struct Peer {
        std::uint32_t id = 0;
        _ENetPeer* enet = nullptr;
        PeerState state = PeerState::Handshake;
        std::string name;
        std::uint32_t address = 0;
        std::string addressText;
        Clock::time_point connectedAt;
        Clock::time_point lastHeard;
        Clock::time_point closingSince;
        Bucket bytes;
        Bucket messages;
        std::shared_ptr<std::size_t> queued = std::make_shared<std::size_t>(0);
        Room* room = nullptr;
        std::map<std::uint32_t, Bytes> pendingFrames;  // object id -> newest unsent frame
        std::optional<DisconnectCode> pendingBreak;
        bool announced = false;  // sent its AskJoinRoom in the current room
    };

    struct NetObject {
        std::uint32_t id = 0;
        std::uint32_t owner = 0;
        std::string name;
    };

    struct Room {
        std::string name;
        std::uint8_t maxPlayers = 2;
        bool open = true;
        std::uint32_t master = 0;
        std::vector<std::uint32_t> members;  // join order; the master hand-over follows it
        std::vector<NetObject> objects;
    };

    void HandleEvent(_ENetEvent& ev);
    // Ends the peer whose message could not be handled.
    void FailPeer(_ENetPeer* enet, const char* what) noexcept;
    // ENet's hook for each arriving datagram, while this service polls on this thread.
    static int InterceptDatagram(_ENetHost* host, _ENetEvent* event);
    // Queues a TooLarge break for a peer whose fragment announces a message over the cap.
    void CheckAnnouncedSizes(_ENetHost* host);
    void OnConnect(_ENetPeer* enet);
    void OnReceive(Peer& p, std::uint8_t channel, std::span<const std::uint8_t> data);
    void OnDisconnect(_ENetPeer* enet);
    void HandleHandshake(Peer& p, Message& m);
    void HandleLobby(Peer& p, std::uint8_t channel, Message& m, std::span<const std::uint8_t> raw);

    void CreateRoomFor(Peer& p, const CreateRoom& req);
    void JoinRoomFor(Peer& p, const std::string& name);
    void JoinRandomFor(Peer& p);
    void AddMember(Room& room, Peer& p, bool created);
    void RemoveFromRoom(Peer& p, LeaveReason why, bool tellLeaver);
    void RelayCall(Peer& p, Call& call);
    void CreateObjectFor(Peer& p, const CreateObject& req);
    void RelayFrame(Peer& p, const StreamFrame& frame, std::span<const std::uint8_t> raw);
    void SendRoomList(Peer& p);
    RoomEntry EntryOf(const Room& room) const;
    void Publish(const Room& room);
    // Sends the peer to another loop or node, where it repeats its room request.
    void RedirectTo(Peer& p, const RoomPlace& place);

    void Send(Peer& to, const Message& m);
    bool SendRaw(Peer& to, std::span<const std::uint8_t> data, std::uint8_t channel,
                 std::uint32_t flags);
    void Break(Peer& p, DisconnectCode code, bool graceful = false);
    void ProcessPendingBreaks();
    void FlushStreams();
    void FlushStream(Peer& p);
    void Sweep(Clock::time_point now);
    void Erase(Peer& p);
    Peer* Find(std::uint32_t id);
    std::string FreshRoomName();

    // Written on the loop's thread only; read by a node's status from other threads.
    struct Counters {
        std::atomic<std::uint64_t> framesRelayed{0};
        std::atomic<std::uint64_t> framesSuperseded{0};
        std::atomic<std::uint64_t> framesDropped{0};
        std::atomic<std::uint64_t> callsRelayed{0};
        std::atomic<std::uint64_t> callsDropped{0};
        std::atomic<std::uint64_t> peersBroken{0};
        std::atomic<std::uint64_t> redirects{0};
        std::atomic<std::size_t> peers{0};
        std::atomic<std::size_t> rooms{0};
        std::atomic<std::size_t> inLobby{0};  // said hello, in no room
        std::atomic<std::size_t> inRooms{0};
    };
    static void Bump(std::atomic<std::uint64_t>& c) {
        c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    RaceServiceConfig config_;
    std::unique_ptr<NodeRooms> ownRooms_;  // a service on its own
    std::unique_ptr<RoomDirectory> directory_;
    int loop_ = 0;
    std::function<std::string()> nodeStatus_;
    _ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
    std::uint32_t nextPeerId_ = 1;
    std::uint32_t nextObjectId_ = 1;
    std::unordered_map<std::uint32_t, std::unique_ptr<Peer>> peers_;
    std::unordered_map<std::uint32_t, std::size_t> perAddress_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    std::unordered_set<std::uint32_t> streamDirty_;
    std::vector<std::uint32_t> breakQueue_;
    Clock::time_point lastSweep_;
    int (*chainedIntercept_)(_ENetHost*, _ENetEvent*) = nullptr;  // the simulated loss, if any
    std::mt19937 rng_;
    Counters stats_;
};

}  // namespace vel::race
