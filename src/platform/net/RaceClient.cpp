// The race client: ENet connection, request bookkeeping and callback dispatch.
#include "platform/net/RaceClient.hpp"

#include "platform/io/Log.hpp"

#include <enet/enet.h>

#include <algorithm>
#include <cassert>

namespace vel::net {

using namespace race;

namespace {

// Runs a client's session with the race service over one ENet link, driven entirely by Poll. The
// link goes from Idle through Connecting and Hello to Ready, and room requests are accepted only
// after that. Requests merely queue a message and return; room, member and object state changes
// when the service's answer reaches Handle, which then calls the user's callbacks. A redirect
// swaps the link for one to another server and repeats the pending room request there. Since a
// callback may disconnect, state is brought up to date before callbacks run and checked again
// between them.
bool EnsureEnet() {
    static const bool ready = enet_initialize() == 0;
    return ready;
}

}  // namespace

RaceClient::RaceClient() = default;

RaceClient::~RaceClient() {
    Disconnect();
}

bool RaceClient::Connect(const std::string& host, std::uint16_t port,
                         const RaceClientOptions& options) {
    // A client already connecting or connected must be disconnected first; otherwise the old host
    // would be overwritten and leak.
    if (state_ != State::Idle) return false;
    if (options.playerName.size() > kMaxNameBytes || options.gameVersion.size() > kMaxNameBytes) {
        vel::log::Warn("Race", "player name or game version longer than {} bytes", kMaxNameBytes);
        return false;
    }
    if (!EnsureEnet()) {
        vel::log::Error("Race", "ENet could not be initialised");
        return false;
    }
    // Stored before OpenLink, which reads the time-outs and the simulated loss from it, both now
    // and when a redirect opens another link.
    options_ = options;
    redirecting_ = false;
    if (!OpenLink(host, port)) return false;
    // Cleared only once a new attempt is under way, as Teardown leaves the last refusal in place.
    refusedReason_.clear();
    return true;
}

// Opens the socket and starts connecting, for a first connection and for redirects alike. Name
// lookup blocks the caller. False leaves the client Idle with no host; true means only that the
// attempt has begun, and Poll sees how it ends.
bool RaceClient::OpenLink(const std::string& host, std::uint16_t port) {
    ENetAddress addr{};
    if (enet_address_set_host(&addr, host.c_str()) != 0) {
        vel::log::Warn("Race", "cannot resolve race service host \"{}\"", host);
        return false;
    }
    addr.port = port;
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) {
        vel::log::Warn("Race", "cannot open a UDP socket");
        return false;
    }
    peer_ = enet_host_connect(host_, &addr, kChannelCount, 0);
    if (!peer_) {
        Teardown();
        return false;
    }
    if (options_.simulatedLoss > 0)
        SetSimulatedLoss(host_, options_.simulatedLoss, options_.lossSeed);
    // ENet takes a minimum and a maximum time-out, and the minimum must not exceed the maximum.
    // With a connect limit of 5000 and a peer limit of 10000 they are 5000 and 10000; with 15000
    // and 10000 both become 10000. The 0 keeps ENet's default retry limit.
    enet_peer_timeout(peer_, 0, std::min(options_.connectTimeoutMs, options_.peerTimeoutMs),
                      options_.peerTimeoutMs);
    state_ = State::Connecting;
    connectStarted_ = lastSent_ = Clock::now();
    linkHost_ = host;
    vel::log::Info("Race", "connecting to {}:{}", host, port);
    return true;
}

// Moves the pending room request to another server. Teardown wipes the request, the redirect count
// and the room list, so these are taken out first and put back once the new link is open. The
// request itself is sent again when the new server's Welcome arrives.
void RaceClient::FollowRedirect(const Redirect& r) {
    constexpr int kMaxRedirects = 4;
    if (!roomRequestPending_ || !roomRequest_) {
        vel::log::Warn("Race", "ignored a redirect without a pending room request");
        return;
    }
    // Four redirects are followed for one request and the fifth gives up, which stops servers that
    // point at each other from looping forever.
    if (++redirects_ > kMaxRedirects) {
        // The servers disagree about where the room is; give up on this request only.
        const MsgType asked = TypeOf(*roomRequest_);
        const RoomOp op = asked == MsgType::CreateRoom ? RoomOp::Create
                          : asked == MsgType::JoinRoom ? RoomOp::Join
                                                       : RoomOp::JoinRandom;
        // Fed through Handle as if the service had sent it, so the pending state is cleared and
        // the matching failure callback runs. The present link stays up.
        Message failed =
            JoinFailed{op, JoinError::Missing, "The race servers could not agree where the room is"};
        Handle(failed);
        return;
    }
    // An empty host means the same machine on another port. The name is copied, since OpenLink
    // later assigns linkHost_.
    const std::string host = r.host.empty() ? linkHost_ : r.host;
    vel::log::Info("Race", "room request redirected to {}:{}", host, r.port);
    Message request = *roomRequest_;
    const int redirects = redirects_;
    auto rooms = std::move(rooms_);
    if (peer_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectCode::Redirected));
    Teardown();
    if (!OpenLink(host, r.port)) {
        // The saved room list and request are dropped here, and the user sees an ordinary
        // disconnect.
        Fail("cannot reach the race service");
        return;
    }
    rooms_ = std::move(rooms);
    roomRequest_ = std::move(request);
    roomRequestPending_ = true;
    redirects_ = redirects;
    // Makes the next Welcome resend the request instead of announcing a new connection.
    redirecting_ = true;
}

// Ends the session without calling onDisconnected, which is kept for endings the caller did not
// ask for. ENet raises no local event for disconnect_now, so the callback does not come later
// either.
void RaceClient::Disconnect() {
    if (state_ == State::Idle) return;
    if (peer_) enet_peer_disconnect_now(peer_, 0);
    Teardown();
}

// Returns every per-link field to its idle value and can be called with no host open. Options,
// callbacks and the refusal text survive it.
void RaceClient::Teardown() {
    if (host_) {
        // Loss simulation is tied to the host pointer, so it is switched off while that pointer is
        // still valid.
        SetSimulatedLoss(host_, 0, 0);
        enet_host_destroy(host_);
    }
    host_ = nullptr;
    // Destroying the host frees its peers, so this pointer would dangle if it were kept.
    peer_ = nullptr;
    state_ = State::Idle;
    localId_ = 0;
    roomRequestPending_ = false;
    roomRequest_.reset();
    redirects_ = 0;
    redirecting_ = false;
    rooms_.clear();
    ResetRoom();
}

// Forgets the room but not a pending room request, which belongs to the link. The sequence numbers
// go as well, so numbers from an old room cannot make frames in the next one look stale.
void RaceClient::ResetRoom() {
    inRoom_ = false;
    roomName_.clear();
    roomMaxPlayers_ = 0;
    roomOpen_ = true;
    masterId_ = 0;
    members_.clear();
    objects_.clear();
    lastSeqIn_.clear();
    nextSeqOut_.clear();
}

void RaceClient::Fail(const std::string& reason) {
    vel::log::Info("Race", "disconnected: {}", reason);
    // Torn down before the callback, so the callback finds the client Idle and may call Connect at
    // once.
    Teardown();
    if (callbacks_.onDisconnected) callbacks_.onDisconnected(reason);
}

// ENet's smoothed round-trip time, or -1 until the service has welcomed us.
int RaceClient::PingMs() const {
    if (!peer_ || state_ != State::Ready) return -1;
    return static_cast<int>(peer_->roundTripTime);
}

void RaceClient::Poll() {
    if (state_ == State::Idle) return;
    ENetHost* polled = host_;
    // The cap keeps a flood of messages from holding up the frame; what is left waits for the next
    // Poll. The zero time-out below makes each step return at once.
    for (int i = 0; i < 1024; ++i) {
        ENetEvent ev{};
        if (enet_host_service(host_, &ev, 0) <= 0) break;
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            // The transport is up, but the service has not accepted us yet. Hello is the first
            // message, and only its Welcome leads to Ready.
            state_ = State::Hello;
            SendControl(Hello{options_.gameVersion, options_.playerName});
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            std::string reason;
            // A refusal arrives as a message before the link drops, so its text wins over the bare
            // disconnect code.
            if (!refusedReason_.empty())
                reason = refusedReason_;
            else if (state_ == State::Connecting)
                reason = "cannot reach the race service";
            else
                reason = std::string(DisconnectText(ev.data));
            Fail(reason);
            return;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            Decoded d = Decode({ev.packet->data, ev.packet->dataLength});
            // The packet is freed before the message is handled, so a decoded message must own its
            // bytes and not point into the packet.
            enet_packet_destroy(ev.packet);
            if (!d.message) {
                vel::log::Warn("Race", "ignored a bad message from the service: {}",
                             DecodeErrorText(d.error));
                continue;
            }
            Handle(*d.message);
        }
        if (host_ != polled) return;  // a callback disconnected or reconnected
    }
    if (state_ == State::Idle) return;
    auto now = Clock::now();
    // One limit covers both connecting and waiting for Welcome, so a server that accepts the link
    // but never answers is given up too. A redirect restarts the clock.
    if (state_ != State::Ready &&
        now - connectStarted_ > std::chrono::milliseconds(options_.connectTimeoutMs)) {
        if (peer_) enet_peer_disconnect_now(peer_, 0);
        Fail("connection timed out");
        return;
    }
    if (state_ == State::Ready) {
        // The list is refreshed only in the lobby, and a refresh interval of 0 turns this off.
        if (!inRoom_ && options_.roomListRefreshMs > 0 &&
            now - lastRoomList_ > std::chrono::milliseconds(options_.roomListRefreshMs))
            RequestRoomList();
        // Sends a sign of life after a third of the service's idle limit: with 30000 ms, once
        // nothing has been sent for more than 10000 ms. Any control message or stream frame resets
        // the wait, and a limit of 0 disables it.
        if (idleTimeoutMs_ > 0 && now - lastSent_ > std::chrono::milliseconds(idleTimeoutMs_ / 3))
            SendControl(KeepAlive{});
    }
    // Sends what was queued during this call now, instead of leaving it for the next Poll.
    enet_host_flush(host_);
}

// Queues a message on the reliable, ordered control channel. True means ENet took it, not that it
// arrived; false means there is no link, the message is too big for the wire, or ENet refused it.
bool RaceClient::SendControl(const Message& m) {
    if (!peer_ || !FitsWire(m)) return false;
    Bytes data = Encode(m);
    ENetPacket* p = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!p) return false;
    if (enet_peer_send(peer_, kChannelControl, p) != 0) {
        // ENet takes ownership of a packet only when the send succeeds, so a refused one is freed
        // here.
        enet_packet_destroy(p);
        return false;
    }
    lastSent_ = Clock::now();
    return true;
}

RacePlayer RaceClient::PlayerById(std::uint32_t id) const {
    for (const auto& m : members_)
        if (m.id == id) return m;
    // An unknown id still yields a player, with that id and an empty name, so a call from someone
    // not in the list can be delivered.
    return {id, {}};
}

// Applies one message in two stages. The first switch takes the handshake messages, which can come
// before the client is Ready; everything else is dropped unless it is.
void RaceClient::Handle(Message& m) {
    auto& cb = callbacks_;
    switch (TypeOf(m)) {
        case MsgType::Welcome: {
            // Only the answer to our Hello counts; a repeated Welcome would otherwise change the
            // player id in the middle of a session.
            if (state_ != State::Hello) return;
            auto& w = std::get<Welcome>(m);
            localId_ = w.playerId;
            idleTimeoutMs_ = w.idleTimeoutMs;
            state_ = State::Ready;
            vel::log::Info("Race", "connected as player {}", localId_);
            if (redirecting_) {
                redirecting_ = false;
                // roomRequest_ is kept after sending, as this server may redirect once more.
                // onConnected is not called, because for the user the session never ended.
                if (roomRequest_ && SendControl(*roomRequest_)) return;
                Fail("cannot reach the race service");
                return;
            }
            RequestRoomList();
            if (cb.onConnected) cb.onConnected();
            return;
        }
        case MsgType::Refused:
            // Only noted here. The disconnect event that follows reports this text through
            // onDisconnected.
            refusedReason_ = std::get<Refused>(m).reason;
            vel::log::Warn("Race", "refused by the service: {}", refusedReason_);
            return;
        case MsgType::StatusReply:
            return;
        default:
            break;
    }
    if (state_ != State::Ready) return;
    switch (TypeOf(m)) {
        case MsgType::RoomList:
            rooms_ = std::move(std::get<RoomList>(m).rooms);
            if (cb.onRoomListUpdated) cb.onRoomListUpdated();
            break;
        case MsgType::Redirect:
            FollowRedirect(std::get<Redirect>(m));
            break;
        case MsgType::RoomJoined: {
            auto& j = std::get<RoomJoined>(m);
            roomRequestPending_ = false;
            roomRequest_.reset();
            redirects_ = 0;
            ResetRoom();
            inRoom_ = true;
            roomName_ = j.name;
            roomMaxPlayers_ = j.maxPlayers;
            roomOpen_ = j.open;
            masterId_ = j.masterId;
            for (auto& mb : j.members) members_.push_back({mb.id, mb.name});
            vel::log::Info("Race", "{} room \"{}\" ({}/{})", j.created ? "created" : "joined",
                         roomName_, members_.size(), roomMaxPlayers_);
            if (j.created && cb.onRoomCreated) cb.onRoomCreated();
            // Checked again because onRoomCreated may have disconnected, which clears the room.
            if (inRoom_ && cb.onRoomJoined) cb.onRoomJoined();
            break;
        }
        case MsgType::JoinFailed: {
            auto& f = std::get<JoinFailed>(m);
            // Cleared before the callbacks, so that onJoinRandomFailed, for example, can call
            // CreateRoom directly; with the request still pending, that call would return false.
            roomRequestPending_ = false;
            roomRequest_.reset();
            redirects_ = 0;
            vel::log::Info("Race", "room request failed: {}", f.reason);
            if (f.op == RoomOp::Create && cb.onCreateRoomFailed) cb.onCreateRoomFailed(f.reason);
            if (f.op == RoomOp::Join && cb.onJoinRoomFailed) cb.onJoinRoomFailed(f.reason);
            if (f.op == RoomOp::JoinRandom && cb.onJoinRandomFailed)
                cb.onJoinRandomFailed(f.reason);
            break;
        }
        case MsgType::RoomLeft: {
            // Remembered before the reset, so a RoomLeft that comes outside a room triggers no
            // callback.
            bool was = inRoom_;
            ResetRoom();
            lastRoomList_ = {};  // refresh the lobby list right away
            if (was) {
                vel::log::Info("Race", "left the room{}",
                             std::get<RoomLeft>(m).why == LeaveReason::Kicked ? " (removed)" : "");
                if (cb.onRoomLeft) cb.onRoomLeft();
            }
            break;
        }
        case MsgType::MemberJoined: {
            if (!inRoom_) break;
            auto& mj = std::get<MemberJoined>(m);
            members_.push_back({mj.member.id, mj.member.name});
            if (cb.onOtherPlayerJoined) cb.onOtherPlayerJoined(members_.back());
            break;
        }
        case MsgType::MemberLeft: {
            if (!inRoom_) break;
            auto& ml = std::get<MemberLeft>(m);
            // Copied before the entry is erased, so the callback still gets the name of the player
            // who left.
            RacePlayer gone = PlayerById(ml.id);
            std::erase_if(members_, [&](const RacePlayer& p) { return p.id == ml.id; });
            bool masterChanged = masterId_ != ml.masterId;
            // Updated before either callback, so both already see the new master.
            masterId_ = ml.masterId;
            vel::log::Info("Race", "other player {} left", ml.id);
            if (cb.onOtherPlayerDisconnected) cb.onOtherPlayerDisconnected(gone);
            if (masterChanged && inRoom_ && cb.onMasterChanged) cb.onMasterChanged();
            break;
        }
        case MsgType::RoomState:
            if (inRoom_) roomOpen_ = std::get<RoomState>(m).open;
            break;
        case MsgType::CallDelivered: {
            if (!inRoom_) break;
            auto& c = std::get<CallDelivered>(m);
            if (cb.onRemoteCall) cb.onRemoteCall(c.name, c.arg, PlayerById(c.senderId));
            break;
        }
        case MsgType::ObjectCreated: {
            if (!inRoom_) break;
            auto& o = std::get<ObjectCreated>(m);
            RaceObject obj{o.objectId, o.name, o.ownerId};
            // Our own objects arrive this way too, and only now is their id known. A repeated id
            // replaces the earlier entry.
            objects_[obj.id] = obj;
            if (cb.onObjectCreated) cb.onObjectCreated(obj);
            break;
        }
        case MsgType::ObjectDestroyed: {
            auto it = objects_.find(std::get<ObjectDestroyed>(m).objectId);
            if (it == objects_.end()) break;
            // A copy, since the callback needs the object after its entry is gone.
            RaceObject obj = it->second;
            objects_.erase(it);
            lastSeqIn_.erase(obj.id);
            if (cb.onObjectDestroyed) cb.onObjectDestroyed(obj);
            break;
        }
        case MsgType::StreamFrame: {
            auto& f = std::get<StreamFrame>(m);
            auto it = objects_.find(f.objectId);
            // Frames for unknown objects are dropped, and so are frames for our own, whose state
            // comes from this side.
            if (it == objects_.end() || it->second.ownerId == localId_) break;
            // ENet sequences the channel; this also guards against a relay reordering frames.
            auto [seqIt, fresh] = lastSeqIn_.try_emplace(f.objectId, f.seq);
            if (!fresh) {
                // The signed difference keeps the order right when the counter wraps. After
                // 4294967295, a frame numbered 1 gives 2 and passes; after 10, number 9 gives -1
                // and a repeated 10 gives 0, so both are dropped.
                if (static_cast<std::int32_t>(f.seq - seqIt->second) <= 0) break;
                seqIt->second = f.seq;
            }
            RaceObject obj = it->second;
            if (cb.onStreamFrame) cb.onStreamFrame(obj, f.data);
            break;
        }
        default:
            vel::log::Warn("Race", "unexpected message type {} from the service",
                         static_cast<int>(TypeOf(m)));
            break;
    }
}

bool RaceClient::RequestRoomList() {
    if (state_ != State::Ready) return false;
    // Stamped even if the send fails, so Poll tries again after a full interval and not on every
    // frame.
    lastRoomList_ = Clock::now();
    return SendControl(ListRooms{});
}

bool RaceClient::CreateRoom(const std::string& name, int maxPlayers) {
    // One room request may be open at a time. The upper limit of 255 is what the one-byte player
    // count can hold.
    if (!InLobby() || roomRequestPending_ || name.size() > kMaxNameBytes || maxPlayers < 1 ||
        maxPlayers > 255)
        return false;
    // The race:: prefix is needed because inside the class the plain name means this method, not
    // the message.
    return SendRoomRequest(race::CreateRoom{name, static_cast<std::uint8_t>(maxPlayers)});
}

bool RaceClient::JoinRoom(const std::string& name) {
    if (!InLobby() || roomRequestPending_ || name.empty() || name.size() > kMaxNameBytes)
        return false;
    return SendRoomRequest(race::JoinRoom{name});
}

bool RaceClient::JoinRandomRoom() {
    if (!InLobby() || roomRequestPending_) return false;
    return SendRoomRequest(JoinRandom{});
}

// Records the request only after it was queued, so a failed send leaves nothing pending. The
// stored copy is what FollowRedirect repeats, and the redirect count starts afresh for each
// request.
bool RaceClient::SendRoomRequest(Message request) {
    if (!SendControl(request)) return false;
    roomRequest_ = std::move(request);
    roomRequestPending_ = true;
    redirects_ = 0;
    return true;
}

// Only asks to leave: the client stays in the room, members and objects included, until RoomLeft
// arrives.
bool RaceClient::LeaveRoom() {
    if (!InRoom()) return false;
    return SendControl(race::LeaveRoom{});
}

bool RaceClient::CloseRoom() {
    if (!IsMaster()) return false;
    return SendControl(race::CloseRoom{});
}

bool RaceClient::SendCall(RaceCallTarget target, const std::string& name,
                          std::span<const std::uint8_t> arg) {
    if (!InRoom() || name.empty() || name.size() > kMaxNameBytes || arg.size() > kMaxPayloadBytes)
        return false;
    return SendControl(Call{target, name, Bytes(arg.begin(), arg.end())});
}

bool RaceClient::CreateNetworkObject(const std::string& templateName) {
    if (!InRoom() || templateName.empty() || templateName.size() > kMaxNameBytes) return false;
    return SendControl(CreateObject{templateName});
}

// Searches every object and returns the first with that name, so names shared by several objects
// are better looked up by id. The pointer leads into objects_ and must not be kept past the
// object's removal.
const RaceObject* RaceClient::FindObject(const std::string& name) const {
    for (const auto& [id, o] : objects_)
        if (o.name == name) return &o;
    return nullptr;
}

const RaceObject* RaceClient::FindObject(std::uint32_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

// Sends state for an object this player owns. Frames may be lost on the way, and receivers skip
// late ones by their number.
bool RaceClient::SendStreamFrame(std::uint32_t objectId, std::span<const std::uint8_t> frame) {
    if (!InRoom() || frame.size() > kMaxPayloadBytes) return false;
    auto it = objects_.find(objectId);
    if (it == objects_.end() || it->second.ownerId != localId_) return false;
    // The counter starts at 0, so an object's first frame is number 1. A failed send still uses up
    // its number, which does no harm as receivers compare only the order.
    std::uint32_t seq = ++nextSeqOut_[objectId];
    Bytes data = Encode(StreamFrame{objectId, seq, Bytes(frame.begin(), frame.end())});
    ENetPacket* p =
        enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (!p) return false;
    if (enet_peer_send(peer_, kChannelStream, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    lastSent_ = Clock::now();
    return true;
}

}  // namespace vel::net
