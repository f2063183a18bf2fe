// RaceClient: the game's connection to the race service (lobby, rooms, master client, remote
// calls, network-created objects and their frame stream). Polled from the main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/RaceProtocol.hpp"

struct _ENetHost;
struct _ENetPeer;

namespace vel::net {

struct RaceClientOptions {
    std::string gameVersion = "v1.0";
    std::string playerName;
    std::uint32_t connectTimeoutMs = 5000;   // for the whole connect and hello
    std::uint32_t peerTimeoutMs = 10000;     // ENet's dead-link detection
    std::uint32_t roomListRefreshMs = 2000;  // lobby list refresh while outside a room; 0: off
    double simulatedLoss = 0.0;              // tests only: drop this fraction of arriving datagrams
    std::uint32_t lossSeed = 7;
};

struct RacePlayer {
    std::uint32_t id = 0;
    std::string name;
};

struct RaceObject {
    std::uint32_t id = 0;
    std::string name;  // template name plus "(Clone)"
    std::uint32_t ownerId = 0;
};

using RaceCallTarget = race::CallTarget;
using RaceRoomInfo = race::RoomInfo;

class RaceClient {
  public:
    // Every callback fires from inside Poll(), on the caller's thread.
    struct Callbacks {
        std::function<void()> onConnected;
        std::function<void(const std::string& reason)> onDisconnected;
        std::function<void()> onRoomListUpdated;
        std::function<void()> onRoomCreated;
        std::function<void()> onRoomJoined;
        std::function<void()> onRoomLeft;
        std::function<void(const std::string& reason)> onCreateRoomFailed;
        std::function<void(const std::string& reason)> onJoinRoomFailed;
        std::function<void(const std::string& reason)> onJoinRandomFailed;
        std::function<void(const RacePlayer&)> onOtherPlayerJoined;
        std::function<void(const RacePlayer&)> onOtherPlayerDisconnected;
        std::function<void()> onMasterChanged;
        std::function<void(const std::string& name, std::span<const std::uint8_t> arg,
                           const RacePlayer& sender)>
            onRemoteCall;
        std::function<void(const RaceObject&)> onObjectCreated;
        std::function<void(const RaceObject&)> onObjectDestroyed;
        std::function<void(const RaceObject&, std::span<const std::uint8_t> frame)> onStreamFrame;
    };

    RaceClient();
    ~RaceClient();
    RaceClient(const RaceClient&) = delete;
    RaceClient& operator=(const RaceClient&) = delete;

    Callbacks& callbacks() { return callbacks_; }

    // Starts connecting; onConnected or onDisconnected follows from Poll(). False when the
    // address cannot be used or a connection is already open or starting.
    bool Connect(const std::string& host, std::uint16_t port, const RaceClientOptions& options);
    void Disconnect();
    // Handles everything that arrived and sends what is due. Call once a frame.
    void Poll();

    bool IsConnected() const { return state_ == State::Ready; }
    bool IsConnecting() const { return state_ == State::Connecting || state_ == State::Hello; }
    bool InLobby() const { return IsConnected() && !inRoom_; }
    bool InRoom() const { return IsConnected() && inRoom_; }
    bool IsMaster() const { return InRoom() && masterId_ == localId_; }
    std::uint32_t LocalId() const { return localId_; }
    std::uint32_t MasterId() const { return masterId_; }
    const std::string& RoomName() const { return roomName_; }
    int RoomPlayerCount() const { return InRoom() ? static_cast<int>(members_.size()) : 0; }
    int RoomMaxPlayers() const { return InRoom() ? roomMaxPlayers_ : 0; }
    bool RoomOpen() const { return roomOpen_; }
    const std::vector<RacePlayer>& Players() const { return members_; }
    const std::vector<RaceRoomInfo>& Rooms() const { return rooms_; }
    // Round-trip time in milliseconds as ENet measures it; -1 when not connected.
    int PingMs() const;

    // Requests below return false when they cannot be sent: not connected, in the wrong
    // place (in a room, or not), another room request still pending, or a name too long.
    bool RequestRoomList();
    bool CreateRoom(const std::string& name, int maxPlayers = 2);  // empty name: service picks
    bool JoinRoom(const std::string& name);
    bool JoinRandomRoom();
    bool LeaveRoom();
    bool CloseRoom();  // master only
    bool SendCall(RaceCallTarget target, const std::string& name,
                  std::span<const std::uint8_t> arg = {});
    // Asks the service to create `templateName` for every member; onObjectCreated follows.
    bool CreateNetworkObject(const std::string& templateName);
    const RaceObject* FindObject(const std::string& name) const;
    const RaceObject* FindObject(std::uint32_t id) const;
    // Sends a frame of an object this device owns on the unreliable stream (latest wins).
    bool SendStreamFrame(std::uint32_t objectId, std::span<const std::uint8_t> frame);

  private:
    // The fuzz target of the message handling feeds Handle() without a network.
    friend struct RaceClientFuzzAccess;

    enum class State { Idle, Connecting, Hello, Ready };
    using Clock = std::chrono::steady_clock;

    // Opens the ENet link to one address (a first connect or a redirect).
    bool OpenLink(const std::string& host, std::uint16_t port);
    // Follows a Redirect: drops this link, connects to the named server and, once welcomed,
    // repeats the room request that was sent here.
    void FollowRedirect(const race::Redirect& r);
    bool SendRoomRequest(race::Message request);
    void Handle(race::Message& m);
    bool SendControl(const race::Message& m);
    void ResetRoom();
    void Teardown();
    void Fail(const std::string& reason);
    RacePlayer PlayerById(std::uint32_t id) const;

    Callbacks callbacks_;
    RaceClientOptions options_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    State state_ = State::Idle;
    Clock::time_point connectStarted_;
    Clock::time_point lastSent_;
    Clock::time_point lastRoomList_;
    std::uint32_t idleTimeoutMs_ = 0;
    std::string refusedReason_;
    std::uint32_t localId_ = 0;
    bool roomRequestPending_ = false;
    std::optional<race::Message> roomRequest_;  // the pending one, repeated after a redirect
    int redirects_ = 0;                         // followed for the pending request
    bool redirecting_ = false;                  // reconnecting; the game sees no new connect
    std::string linkHost_;
    bool inRoom_ = false;
    std::string roomName_;
    int roomMaxPlayers_ = 0;
    bool roomOpen_ = true;
    std::uint32_t masterId_ = 0;
    std::vector<RacePlayer> members_;
    std::vector<RaceRoomInfo> rooms_;
    std::map<std::uint32_t, RaceObject> objects_;
    std::map<std::uint32_t, std::uint32_t> lastSeqIn_;
    std::map<std::uint32_t, std::uint32_t> nextSeqOut_;
};

}  // namespace vel::net
