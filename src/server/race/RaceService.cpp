// Sections: call rules | packet accounting | lifecycle | events | rooms | calls and objects |
// stream | limits and timers | status.
#include "server/race/RaceService.hpp"

#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/io/Log.hpp"

namespace vel::race {

namespace {

// ---- call rules: which remote calls the game sends, to whom, and who may send them --------

enum class Sender { Master, NonMaster, Anyone };

// Calls whose argument is a player name or a list of them carry text the receiving game shows
// and stores; it must be clean and short. The others carry opaque bytes (pictures).
constexpr std::size_t kBinaryArg = 0;
// One more byte per listed member than the longest name, which leaves space for a separator after
// each. With 10-byte names and 4 members this would give (10 + 1) * 4 = 44 bytes.
constexpr std::size_t kNameListBytes = (kMaxNameBytes + 1) * kMaxMembersListed;

// One row of the whitelist RelayCall checks. The target must match exactly, the sender's role is
// judged against the room's current master, and textArgMax both caps the argument and selects the
// clean-text check.
struct CallRule {
    std::string_view name;
    CallTarget target;
    Sender sender;
    std::size_t textArgMax;  // kBinaryArg: any bytes
};

// A call whose name is not here is dropped, so a new game call needs a row. Keep the array size
// equal to the number of rows: too large a size would leave blank rows whose empty name matches a
// call with an empty name.
constexpr std::array<CallRule, 9> kCallRules{{
    {"AskJoinRoom", CallTarget::Master, Sender::NonMaster, kMaxNameBytes},
    {"SendJoinRoom", CallTarget::Others, Sender::Master, kNameListBytes},
    {"SendSyncAvatar", CallTarget::Others, Sender::Anyone, kBinaryArg},
    {"SendNullAvatar", CallTarget::Others, Sender::Anyone, kBinaryArg},
    {"SendKickPlayer", CallTarget::Others, Sender::Master, kMaxNameBytes},
    {"SendSyncServer", CallTarget::Others, Sender::Master, kBinaryArg},
    {"SendSyncClient", CallTarget::Master, Sender::NonMaster, kBinaryArg},
    {"SendStartGame", CallTarget::All, Sender::Master, kBinaryArg},
    // the older live-picture variant
    {"SendImage", CallTarget::Others, Sender::Anyone, kBinaryArg},
}};

// The length is tested first, so an overlong argument is refused without scanning its text. Binary
// arguments pass whatever their size, bounded only by the message limit in OnReceive.
bool TextArgOk(const CallRule& rule, const Bytes& arg) {
    if (rule.textArgMax == kBinaryArg) return true;
    return arg.size() <= rule.textArgMax &&
           IsCleanText({reinterpret_cast<const char*>(arg.data()), arg.size()});
}

// Linear scan over the small table. The pointer refers to static data and stays valid; null means
// the call is unknown, and RelayCall must test that before reading the rule.
const CallRule* FindRule(std::string_view name) {
    for (const auto& r : kCallRules)
        if (r.name == name) return &r;
    return nullptr;
}

// The service whose Poll runs on this thread: ENet's datagram hook has no user pointer.
thread_local RaceService* tPolling = nullptr;

// Sets tPolling for the length of a Poll or Shutdown and restores the former value, also when an
// exception leaves the scope. Without it InterceptDatagram finds no service and skips the size
// check.
struct PollingScope {
    RaceService* outer;
    explicit PollingScope(RaceService* s) : outer(tPolling) { tPolling = s; }
    ~PollingScope() { tPolling = outer; }
    PollingScope(const PollingScope&) = delete;
    PollingScope& operator=(const PollingScope&) = delete;
};

// Counts the objects of the whole room, not of one member. It also bounds how many ObjectCreated
// messages AddMember replays to a joiner.
constexpr std::size_t kMaxObjectsPerRoom = 16;
// How long a peer may stay in Closing before Sweep removes it without waiting for ENet's
// disconnect event.
constexpr auto kClosingGrace = std::chrono::milliseconds(1500);
// The shortest gap between two sweeps. Poll tests it once per round, so the real gap is this plus
// whatever the round waited or worked.
constexpr auto kSweepEvery = std::chrono::milliseconds(20);
// 4 * 1024 * 1024 = 4194304 bytes, requested for each direction of each host's socket.
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

// ---- packet accounting: bytes handed to ENet for a peer and not yet sent or acknowledged ----

struct PacketTag {
    // Shared with the peer because ENet can free a packet after the Peer is gone: Sweep erases the
    // Peer first and then resets the ENet slot, which releases its queued packets and calls
    // ReleasePacket.
    std::shared_ptr<std::size_t> counter;
    std::size_t bytes;
};

// ENet calls this when it destroys a packet, whether sent, acknowledged or discarded with its
// peer. It takes back exactly what SendRaw added, so the counter that Send and FlushStream test
// returns to zero once nothing is queued.
void ENET_CALLBACK ReleasePacket(ENetPacket* packet) {
    auto* tag = static_cast<PacketTag*>(packet->userData);
    if (!tag) return;
    *tag->counter -= tag->bytes;
    delete tag;
    packet->userData = nullptr;
}

std::string AddressText(const ENetAddress& a) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&a, ip, sizeof ip) != 0) return "?";
    return std::string(ip) + ":" + std::to_string(a.port);
}

}  // namespace

// Token bucket, refilled by elapsed time and capped at burst. With rate 10, burst 20 and 5 tokens
// left, half a second later there are 10; Take(8) leaves 2, and an immediate Take(3) fails and
// keeps the 2. `last` moves even on failure, so no time is credited twice. A request above burst
// can never succeed.
bool RaceService::Bucket::Take(double n, Clock::time_point now) {
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    tokens = std::min(burst, tokens + dt * rate);
    if (tokens < n) return false;
    tokens -= n;
    return true;
}

// ---- lifecycle ------------------------------------------------------------------------------

RaceService::RaceService(RaceServiceConfig config)
    : config_(std::move(config)),
      ownRooms_(std::make_unique<NodeRooms>(1)),
      directory_(std::make_unique<LocalDirectory>(*ownRooms_)),
      rng_(std::random_device{}()) {}

// Used for a loop of a node: ownRooms_ stays null, so Start does not record the port itself. When
// `status` is set, it answers status requests instead of this loop's own StatusJson.
RaceService::RaceService(RaceServiceConfig config, std::unique_ptr<RoomDirectory> directory,
                         int loop, std::function<std::string()> status)
    : config_(std::move(config)),
      directory_(std::move(directory)),
      loop_(loop),
      nodeStatus_(std::move(status)),
      rng_(std::random_device{}()) {
    // Creating, joining and listing rooms dereference directory_ without a further check.
    assert(directory_ && "a loop of a node needs the node's directory");
}

// Frees the socket and every ENet peer without telling the remote side; the goodbye is Shutdown's
// work. The simulated loss is switched off while the host pointer is still valid.
RaceService::~RaceService() {
    if (host_) {
        SetSimulatedLoss(host_, 0, 0);
        enet_host_destroy(host_);
    }
}

// Returns an error text, or nullopt once the socket is bound. Each failure return comes before
// host_ holds a host, so Poll must not be called after one. The limits and the datagram hook are
// set before any datagram is serviced.
std::optional<std::string> RaceService::Start() {
    assert(!host_ && "RaceService::Start called twice");
    if (auto err = ValidateConfig(config_)) return *err;
    // ENet's initialisation is per process while several services may start in it. The static runs
    // it once, even with concurrent callers, and remembers a failure for later calls.
    static const bool enetReady = enet_initialize() == 0;
    if (!enetReady) return std::string("ENet could not be initialised");
    ENetAddress addr{};
    // The text is tried as a numeric address first and looked up as a host name only when that
    // fails.
    if (enet_address_set_host_ip(&addr, config_.host.c_str()) != 0 &&
        enet_address_set_host(&addr, config_.host.c_str()) != 0)
        return "cannot resolve listen address " + config_.host;
    addr.port = config_.port;
    // The two zeros leave ENet's incoming and outgoing bandwidth unlimited; the limits on what
    // peers send are the buckets in OnReceive.
    host_ = enet_host_create(&addr, config_.maxPeers, kChannelCount, 0, 0);
    if (!host_)
        return "cannot listen on " + config_.host + ":" + std::to_string(config_.port) +
               " (port in use or address unavailable)";
    // The message cap holds at the transport: ENet never reassembles a bigger message, and
    // the datagram hook sees the announced size of the first fragment that arrives and
    // disconnects the sender with its reason (ENet alone would drop it without a word).
    host_->maximumPacketSize = config_.EffectiveMaxMessageBytes();
    // Caps what one peer can keep buffered in ENet while it waits for delivery, at four messages
    // of the largest size.
    host_->maximumWaitingData = config_.EffectiveMaxMessageBytes() * 4;
    // ENet's own limit per address ignores a connect request without a reason. Setting it 8 higher
    // lets OnConnect accept the extra peer and tell it why it must go: with a limit of 4,
    // connections 5 to 12 get the TooManyFromAddress code.
    host_->duplicatePeers = config_.maxPeersPerAddress + 8;
    // Thousands of players' frames arrive in bursts while the loop is busy sending; a deep
    // socket buffer (the kernel caps it at net.core.rmem_max / wmem_max) keeps the bursts.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    if (config_.lossRate > 0) SetSimulatedLoss(host_, config_.lossRate, config_.lossSeed);
    // Saved after the loss simulation is set up, so an intercept already installed on the host is
    // kept and runs first. Assigning ours without saving it would disable that intercept.
    chainedIntercept_ = host_->intercept;
    host_->intercept = &RaceService::InterceptDatagram;
    // The port is read back from the socket because binding port 0 lets the system choose one. The
    // configured value is only the fallback when the query fails.
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0)
        port_ = bound.port;
    else
        port_ = config_.port;
    // Only a stand-alone service owns its NodeRooms, where it is loop 0.
    if (ownRooms_) ownRooms_->SetLoopPort(0, port_);
    lastSweep_ = Clock::now();
    log::Info("race", "loop {} listening on {}:{} (game version {}, protocol {})", loop_,
              config_.host, port_, config_.gameVersion, kProtocolVersion);
    return std::nullopt;
}

// One round of the loop. timeoutMs bounds only the wait for the first event. Streams are flushed
// after the events, so several frames for one object that arrive in the same round shrink to the
// newest. Must be called from one thread at a time, since peers and rooms are unlocked.
void RaceService::Poll(std::uint32_t timeoutMs) {
    assert(host_ && "RaceService::Poll before Start");
    PollingScope scope(this);
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, timeoutMs);
    // Drain what ENet has already dispatched before asking it to receive again: every
    // enet_host_service call also walks all peers to send, which is costly with thousands.
    // Bounded so timers and the stream flush still run under a flood.
    for (int handled = 0; r > 0 && handled < 4096; ++handled) {
        // `ev` is reused for the next event, so HandleEvent must be done with it, packet included,
        // before the check below overwrites it.
        HandleEvent(ev);
        r = enet_host_check_events(host_, &ev);
        if (r == 0) r = enet_host_service(host_, &ev, 0);
    }
    // After 4096 rounds the loop can end holding an event already taken from ENet. Dropping it
    // would leak its packet or miss a disconnect, so it is handled here; after a normal end r is 0
    // or negative and nothing happens.
    if (r > 0) HandleEvent(ev);
    // Runs before the stream flush, so peers about to be disconnected lose their waiting frames
    // instead of being sent them.
    ProcessPendingBreaks();
    FlushStreams();
    auto now = Clock::now();
    if (now - lastSweep_ >= kSweepEvery) {
        lastSweep_ = now;
        Sweep(now);
        // Sweep only queues its timeouts. This second pass carries them out in the same round
        // rather than in the next Poll.
        ProcessPendingBreaks();
    }
    // Pushes out what the handlers and the stream flush queued; otherwise it would wait for the
    // next enet_host_service.
    enet_host_flush(host_);
}

// The flag is seen after at most one Poll, whose idle wait is 5 ms. Relaxed order is enough
// because the flag carries no other data. Shutdown runs on this same thread, which keeps rooms and
// peers single-threaded to the end.
void RaceService::Run(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed)) Poll(5);
    Shutdown();
}

// Sends the goodbye and waits briefly for answers. It does nothing before a successful Start.
// Peers that stay silent remain in peers_ until the service is destroyed.
void RaceService::Shutdown() {
    if (!host_) return;
    PollingScope scope(this);
    for (auto& [id, p] : peers_)
        if (p->state != PeerState::Closing)
            enet_peer_disconnect(p->enet, static_cast<enet_uint32>(DisconnectCode::Shutdown));
    // The wait ends as soon as the last peer is erased, or after about 300 ms. Events bypass
    // HandleEvent here, so late messages are freed unread and no new room or player can appear.
    auto until = Clock::now() + std::chrono::milliseconds(300);
    while (!peers_.empty() && Clock::now() < until) {
        ENetEvent ev{};
        if (enet_host_service(host_, &ev, 10) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT)
            OnDisconnect(ev.peer);
        else if (ev.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(ev.packet);
    }
    // Rooms of players who never acknowledged the goodbye leave the directory all the same.
    for (const auto& [name, room] : rooms_) directory_->Release(name);
    log::Info("race", "stopped");
}

// ---- events ---------------------------------------------------------------------------------

void RaceService::HandleEvent(ENetEvent& ev) {
    // Whatever goes wrong while handling one peer ends that peer, never the service and the
    // races of everyone else.
    try {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(ev.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(ev.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // data is null when the service keeps no Peer for this slot, and a Closing peer's
                // messages are ignored. Both cases still reach the packet cleanup below.
                auto* p = static_cast<Peer*>(ev.peer->data);
                if (p && p->state != PeerState::Closing)
                    OnReceive(*p, ev.channelID, {ev.packet->data, ev.packet->dataLength});
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    } catch (const std::exception& e) {
        FailPeer(ev.peer, e.what());
    } catch (...) {
        FailPeer(ev.peer, "unknown exception");
    }
    // Outside the try block so a throwing handler does not leak the packet. The spans passed to
    // OnReceive point into it and end here, so whatever must last longer has to be copied, as
    // RelayFrame does.
    if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
}

// Called from the catch blocks of HandleEvent. It first tries Break, which also takes the peer out
// of its room; if that throws too, the peer is disconnected at the ENet level alone. The id 0 in
// the log means no Peer was attached.
void RaceService::FailPeer(ENetPeer* enet, const char* what) noexcept {
    auto* p = static_cast<Peer*>(enet->data);
    log::Error("race", "failed on a message from peer {}: {}; disconnecting it", p ? p->id : 0,
               what);
    try {
        if (p) {
            Break(*p, DisconnectCode::InternalError);
            return;
        }
    } catch (...) {
        // fall through: the peer goes without the service's bookkeeping, which its
        // disconnect event tidies up
    }
    if (enet->state != ENET_PEER_STATE_DISCONNECTED)
        enet_peer_disconnect(enet, static_cast<enet_uint32>(DisconnectCode::InternalError));
}

// ENet calls this for each datagram before parsing it. The earlier intercept goes first, and a
// non-zero answer from it ends the processing, so a datagram it consumed is not inspected. A host
// other than the polling service's own is left alone.
int RaceService::InterceptDatagram(ENetHost* host, ENetEvent* event) {
    RaceService* self = tPolling;
    if (!self || self->host_ != host) return 0;
    if (self->chainedIntercept_) {
        if (int r = self->chainedIntercept_(host, event); r != 0) return r;
    }
    self->CheckAnnouncedSizes(host);
    return 0;  // ENet goes on and refuses the oversized fragment itself
}

// Walks the commands of a raw datagram looking for fragments of an oversized message. It changes
// nothing in ENet and stops at the first thing it cannot parse. The disconnect is only queued,
// because ENet is still in the middle of receiving this datagram.
void RaceService::CheckAnnouncedSizes(ENetHost* host) {
    const std::uint8_t* data = host->receivedData;
    const std::size_t size = host->receivedDataLength;
    if (size < sizeof(enet_uint16)) return;
    enet_uint16 field = 0;
    // Copied rather than cast, since the buffer need not be aligned for a 16-bit read.
    std::memcpy(&field, data, sizeof field);
    field = ENET_NET_TO_HOST_16(field);
    if (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return;  // ENet refuses those itself
    // The 16-bit field holds the flags in its top two bits, the session in the next two and the
    // peer index in the low twelve. For example 0x9005 is the sent-time flag, session 1 and peer
    // 5.
    const std::size_t peerId =
        field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerId >= host->peerCount) return;  // a connect request, or garbage ENet drops
    ENetPeer* enet = &host->peers[peerId];
    // The index in the datagram is only the sender's claim. The peer is accountable for it only
    // when the address and port match those it connected from.
    if (enet->address.host != host->receivedAddress.host ||
        enet->address.port != host->receivedAddress.port)
        return;
    auto* p = static_cast<Peer*>(enet->data);
    if (!p || p->state == PeerState::Closing || p->pendingBreak) return;
    // Commands start after a 4-byte header when it carries a sent time, else after 2 bytes; a
    // checksum adds 4. The possible starts are therefore 2, 4, 6 and 8.
    std::size_t pos = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                                    : sizeof(enet_uint16);
    if (host->checksum) pos += sizeof(enet_uint32);
    while (pos + sizeof(ENetProtocolCommandHeader) <= size) {
        const std::uint8_t command = data[pos] & ENET_PROTOCOL_COMMAND_MASK;
        if (command == ENET_PROTOCOL_COMMAND_NONE || command >= ENET_PROTOCOL_COMMAND_COUNT) return;
        const std::size_t commandSize = enet_protocol_command_size(command);
        // The size must be above zero so the walk advances, and the whole command must lie inside
        // the datagram before it is copied out.
        if (commandSize == 0 || pos + commandSize > size) return;
        ENetProtocol c{};
        std::memcpy(&c, data + pos, commandSize);
        std::size_t payload = 0;
        switch (command) {
            case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
                payload = ENET_NET_TO_HOST_16(c.sendReliable.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
                payload = ENET_NET_TO_HOST_16(c.sendUnreliable.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
                payload = ENET_NET_TO_HOST_16(c.sendUnsequenced.dataLength);
                break;
            case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
                payload = ENET_NET_TO_HOST_16(c.sendFragment.dataLength);
                if (ENET_NET_TO_HOST_32(c.sendFragment.totalLength) > host->maximumPacketSize) {
                    // Marking the peer makes later datagrams from it return early above, so one
                    // long message queues a single break. A message of exactly maximumPacketSize
                    // is still allowed.
                    p->pendingBreak = DisconnectCode::TooLarge;
                    breakQueue_.push_back(p->id);
                    return;
                }
                break;
            default:
                break;
        }
        // Payload bytes follow their command directly. A length that reaches past the datagram
        // just ends the loop.
        pos += commandSize + payload;
    }
}

// Builds the Peer for a new ENet connection. enet->data points into the heap object, which stays
// in place when peers_ moves its entries. The address limit is tested last because Break needs the
// finished bookkeeping.
void RaceService::OnConnect(ENetPeer* enet) {
    auto now = Clock::now();
    auto peer = std::make_unique<Peer>();
    Peer& p = *peer;
    p.id = nextPeerId_++;
    // Keeps 0 out of the ids when the counter wraps.
    if (nextPeerId_ == 0) nextPeerId_ = 1;
    p.enet = enet;
    p.address = enet->address.host;
    p.addressText = AddressText(enet->address);
    p.connectedAt = p.lastHeard = now;
    // Both buckets start full, so a new peer may use its whole burst at once.
    p.bytes = {config_.byteBurst, config_.bytesPerSecond, config_.byteBurst, now};
    p.messages = {config_.messageBurst, config_.messagesPerSecond, config_.messageBurst, now};
    enet->data = &p;
    // The first 0 keeps ENet's default retry limit. With peerTimeoutMs at 10000, unanswered
    // reliable data can end the peer after 5 seconds and ends it after 10 at the latest.
    enet_peer_timeout(enet, 0, config_.peerTimeoutMs / 2, config_.peerTimeoutMs);
    peers_.emplace(p.id, std::move(peer));
    stats_.peers.store(peers_.size(), std::memory_order_relaxed);
    // Counts closing peers as well, until Erase takes them out. With a limit of 4, the fifth
    // connection from an address is broken.
    std::size_t& count = ++perAddress_[p.address];
    log::Debug("race", "peer {} connected from {}", p.id, p.addressText);
    if (count > config_.maxPeersPerAddress) Break(p, DisconnectCode::TooManyFromAddress);
}

void RaceService::OnDisconnect(ENetPeer* enet) {
    auto* p = static_cast<Peer*>(enet->data);
    // Cleared first because ENet reuses the slot for another connection, which must not find the
    // old Peer.
    enet->data = nullptr;
    if (!p) return;
    log::Debug("race", "peer {} gone", p->id);
    Erase(*p);
}

// The one place where a Peer is destroyed; OnDisconnect and Sweep both end here. It leaves the
// room first, while the peer can still be found by id. References to p are dead after the call.
void RaceService::Erase(Peer& p) {
    if (p.room) RemoveFromRoom(p, LeaveReason::Requested, false);
    if (p.enet) p.enet->data = nullptr;
    auto it = perAddress_.find(p.address);
    // The entry goes with the last peer of an address, so the map does not grow with each address
    // ever seen.
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    streamDirty_.erase(p.id);
    // A Closing peer was already taken off this counter in Break. For one still in the lobby
    // state, RemoveFromRoom above has just added it back if it had a room, so this subtraction is
    // right in both cases.
    if (p.state == PeerState::Lobby) stats_.inLobby.fetch_sub(1, std::memory_order_relaxed);
    peers_.erase(p.id);  // p is gone from here on
    stats_.peers.store(peers_.size(), std::memory_order_relaxed);
}

// Every message passes the size and rate limits before it is decoded, then the channel check, and
// only then the handler for the peer's state. Any failure breaks the peer, and no later step runs.
void RaceService::OnReceive(Peer& p, std::uint8_t channel, std::span<const std::uint8_t> data) {
    auto now = Clock::now();
    if (data.size() > config_.EffectiveMaxMessageBytes()) {
        Break(p, DisconnectCode::TooLarge);
        return;
    }
    // The message bucket is tried first; when it is empty, no bytes are taken from the other.
    if (!p.messages.Take(1, now) || !p.bytes.Take(static_cast<double>(data.size()), now)) {
        Break(p, DisconnectCode::RateLimited);
        return;
    }
    // Restarts the idle timeout. Only real messages get here, so ENet's own pings do not keep a
    // silent player connected.
    p.lastHeard = now;
    Decoded d = Decode(data);
    if (!d.message) {
        // Only a peer that has not yet said Hello is told about the version in words. Once it is
        // in the lobby, another version in a message counts as malformed.
        if (d.error == DecodeError::Version && p.state == PeerState::Handshake) {
            Send(p, Refused{"protocol version " + std::to_string(d.version) +
                            " is not supported; this service speaks version " +
                            std::to_string(kProtocolVersion)});
            Break(p, DisconnectCode::VersionRefused, true);
            return;
        }
        log::Warn("race", "peer {} ({}) sent a bad message: {}", p.id, p.addressText,
                  DecodeErrorText(d.error));
        Break(p, DisconnectCode::Malformed);
        return;
    }
    const bool isStream = std::holds_alternative<StreamFrame>(*d.message);
    // Checks both directions at once: a stream frame off the stream channel fails, and so does
    // anything else sent on it.
    if (isStream != (channel == kChannelStream)) {
        log::Warn("race", "peer {} ({}) used the wrong channel", p.id, p.addressText);
        Break(p, DisconnectCode::Malformed);
        return;
    }
    if (p.state == PeerState::Handshake)
        HandleHandshake(p, *d.message);
    else
        HandleLobby(p, channel, *d.message, data);
}

// The first message decides the peer's course: Hello moves it to the lobby, StatusRequest gets one
// answer and a close, and anything else breaks it.
void RaceService::HandleHandshake(Peer& p, Message& m) {
    if (auto* hello = std::get_if<Hello>(&m)) {
        if (hello->gameVersion != config_.gameVersion) {
            log::Info("race", "peer {} refused: game version \"{}\"", p.id, hello->gameVersion);
            Send(p,
                 Refused{"game version \"" + hello->gameVersion +
                         "\" is not supported; this service runs \"" + config_.gameVersion + "\""});
            Break(p, DisconnectCode::VersionRefused, true);
            return;
        }
        p.name = hello->playerName;
        p.state = PeerState::Lobby;
        stats_.inLobby.fetch_add(1, std::memory_order_relaxed);
        Send(p, Welcome{p.id, config_.idleTimeoutMs, config_.gameVersion});
        log::Info("race", "player {} \"{}\" joined the lobby from {}", p.id, p.name, p.addressText);
        return;
    }
    if (std::holds_alternative<StatusRequest>(m)) {
        Send(p, StatusReply{nodeStatus_ ? nodeStatus_() : StatusJson()});
        // The graceful close lets the reply go out first; a plain disconnect would discard it from
        // the queue.
        Break(p, DisconnectCode::StatusDone, true);
        return;
    }
    log::Warn("race", "peer {} ({}) skipped the handshake", p.id, p.addressText);
    Break(p, DisconnectCode::Malformed);
}

// The channel is unnamed because OnReceive has already checked it. `raw` is the undecoded message,
// passed on so that frames can be relayed without encoding them again. A second Hello falls into
// the default case and breaks the peer.
void RaceService::HandleLobby(Peer& p, std::uint8_t, Message& m,
                              std::span<const std::uint8_t> raw) {
    switch (TypeOf(m)) {
        case MsgType::ListRooms:
            SendRoomList(p);
            break;
        case MsgType::CreateRoom:
            CreateRoomFor(p, std::get<CreateRoom>(m));
            break;
        case MsgType::JoinRoom:
            JoinRoomFor(p, std::get<JoinRoom>(m).name);
            break;
        case MsgType::JoinRandom:
            JoinRandomFor(p);
            break;
        case MsgType::LeaveRoom:
            if (p.room)
                RemoveFromRoom(p, LeaveReason::Requested, true);
            else
                Send(p, RoomLeft{LeaveReason::Requested});  // keeps the client's view in step
            break;
        case MsgType::CloseRoom:
            // A request from anyone but the master is ignored and the peer stays connected.
            if (!p.room || p.room->master != p.id) {
                log::Warn("race", "player {} may not close the room; ignored", p.id);
                break;
            }
            // A repeated request changes nothing and sends no second RoomState.
            if (p.room->open) {
                p.room->open = false;
                Publish(*p.room);
                for (auto id : p.room->members)
                    if (Peer* q = Find(id)) Send(*q, RoomState{false});
                log::Info("race", "room \"{}\" closed to new players", p.room->name);
            }
            break;
        case MsgType::Call:
            RelayCall(p, std::get<Call>(m));
            break;
        case MsgType::CreateObject:
            CreateObjectFor(p, std::get<CreateObject>(m));
            break;
        case MsgType::StreamFrame:
            RelayFrame(p, std::get<StreamFrame>(m), raw);
            break;
        // Its whole effect is the lastHeard update that OnReceive has already made.
        case MsgType::KeepAlive:
            break;
        default:
            log::Warn("race", "peer {} ({}) sent a message only the service sends", p.id,
                      p.addressText);
            Break(p, DisconnectCode::Malformed);
            break;
    }
}

// ---- rooms ----------------------------------------------------------------------------------

std::string RaceService::FreshRoomName() {
    // The directory's suggestion may still match a room of this loop, so it is asked again until
    // the name is free here. The name is not reserved until CreateRoomFor claims it.
    for (;;) {
        std::string name = directory_->FreshRoomName();
        if (!rooms_.count(name)) return name;
    }
}

// The cast cannot overflow: the joins keep the member count within maxPlayers, itself an 8-bit
// value.
RoomEntry RaceService::EntryOf(const Room& room) const {
    return {room.name,       loop_,     static_cast<std::uint8_t>(room.members.size()),
            room.maxPlayers, room.open, room.master};
}

// Must follow each change to a room's members, master or open flag. Room lists and lookups from
// other loops read the directory, not this Room.
void RaceService::Publish(const Room& room) {
    directory_->Update(EntryOf(room));
}

// Tells the player where to reconnect, then closes once that message is out. An empty host means
// another loop of this machine, so only the port differs. p is Closing afterwards and callers
// return at once.
void RaceService::RedirectTo(Peer& p, const RoomPlace& place) {
    Bump(stats_.redirects);
    log::Debug("race", "player {} sent to {}:{}", p.id, place.host.empty() ? "loop" : place.host,
               place.port);
    Send(p, Redirect{place.host, place.port});
    Break(p, DisconnectCode::Redirected, true);
}

// Each check answers with its own error before anything is stored. The room enters rooms_ only
// after the directory has granted its name, so a refused claim leaves nothing to undo.
void RaceService::CreateRoomFor(Peer& p, const CreateRoom& req) {
    auto fail = [&](JoinError code, std::string reason) {
        Send(p, JoinFailed{RoomOp::Create, code, std::move(reason)});
    };
    if (p.room) return fail(JoinError::AlreadyInRoom, "Already in a room");
    // 0 asks for the service's maximum. With a maximum of 8, a request for 0 gives 8, and 9 is
    // refused.
    std::uint8_t maxPlayers = req.maxPlayers == 0 ? config_.maxRoomPlayers : req.maxPlayers;
    if (maxPlayers > config_.maxRoomPlayers)
        return fail(JoinError::BadRequest,
                    "A room holds at most " + std::to_string(config_.maxRoomPlayers) + " players");
    if (!req.name.empty() && rooms_.count(req.name))
        return fail(JoinError::NameTaken, "Room name already exists");
    // A named room goes to the loop its name picks; the player repeats its request there.
    const int target = directory_->LoopForNewRoom(loop_, req.name);
    if (target != loop_) {
        RoomPlace place;
        place.loop = target;
        place.port = directory_->LoopPort(target);
        // Port 0 means the target loop's port is not known; the room is then made on this loop
        // instead.
        if (place.port != 0) return RedirectTo(p, place);
    }
    // Counts this loop's rooms only, and comes after the redirect so that a full loop can still
    // send players to another.
    if (rooms_.size() >= config_.maxRooms)
        return fail(JoinError::TooManyRooms, "The service has no room for more rooms");
    auto room = std::make_unique<Room>();
    room->maxPlayers = maxPlayers;
    room->master = p.id;
    // A picked name can meet one made meanwhile elsewhere; a new pick settles it.
    for (int attempt = 0;; ++attempt) {
        room->name = req.name.empty() ? FreshRoomName() : req.name;
        // The entry is claimed with zero players. The creator is added by AddMember below, whose
        // Publish raises the count to 1.
        const DirectoryAnswer claimed = directory_->Claim(EntryOf(*room));
        if (claimed == DirectoryAnswer::Ok) break;
        if (claimed == DirectoryAnswer::Unavailable)
            return fail(JoinError::Unavailable, "The room directory is unavailable");
        // A requested name gets a single claim. A picked one is tried for attempts 0 to 8, nine in
        // all, with a fresh name each time.
        if (!req.name.empty() || attempt == 8)
            return fail(JoinError::NameTaken, "Room name already exists");
    }
    const std::string name = room->name;
    // Taken before the pointer is moved into the map. The Room stays at the same heap address,
    // which Peer::room relies on as well.
    Room& r = *room;
    rooms_.emplace(name, std::move(room));
    stats_.rooms.store(rooms_.size(), std::memory_order_relaxed);
    log::Info("race", "player {} created room \"{}\"", p.id, name);
    AddMember(r, p, true);
}

// Looks among this loop's rooms first and asks the directory only when the name is not found here.
// A room elsewhere leads to a redirect, never to a join on this loop.
void RaceService::JoinRoomFor(Peer& p, const std::string& name) {
    auto fail = [&](JoinError code, std::string reason) {
        Send(p, JoinFailed{RoomOp::Join, code, std::move(reason)});
    };
    if (p.room) return fail(JoinError::AlreadyInRoom, "Already in a room");
    auto it = rooms_.find(name);
    if (it == rooms_.end()) {
        RoomPlace place;
        switch (directory_->Locate(name, loop_, place)) {
            case DirectoryAnswer::Ok:
                // The directory still lists the room here but rooms_ no longer has it, so the
                // answer becomes "does not exist". Redirecting would send the player back to this
                // same loop.
                if (place.loop == loop_ && place.host.empty()) break;  // gone meanwhile
                // These answers save a pointless reconnect. The room can still change on the way,
                // so its own loop tests both again when the request is repeated there.
                if (!place.open) return fail(JoinError::Closed, "Room is closed");
                if (place.players >= place.maxPlayers) return fail(JoinError::Full, "Room is full");
                return RedirectTo(p, place);
            case DirectoryAnswer::Unavailable:
                return fail(JoinError::Unavailable, "The room directory is unavailable");
            default:
                break;
        }
        return fail(JoinError::Missing, "Room does not exist");
    }
    Room& r = *it->second;
    if (!r.open) return fail(JoinError::Closed, "Room is closed");
    if (r.members.size() >= r.maxPlayers) return fail(JoinError::Full, "Room is full");
    AddMember(r, p, false);
}

void RaceService::JoinRandomFor(Peer& p) {
    if (p.room) {
        Send(p, JoinFailed{RoomOp::JoinRandom, JoinError::AlreadyInRoom, "Already in a room"});
        return;
    }
    // Reservoir pick: uniform over the joinable rooms in one pass, no extra memory.
    Room* pick = nullptr;
    std::size_t seen = 0;
    for (auto& [name, room] : rooms_) {
        if (!room->open || room->members.size() >= room->maxPlayers) continue;
        // The k-th joinable room replaces the pick with chance 1/k. Of three rooms, the first is
        // taken for certain, then survives with 1/2 and 2/3, which makes 1/3, the same as the
        // others.
        if (std::uniform_int_distribution<std::size_t>(0, seen++)(rng_) == 0) pick = room.get();
    }
    if (!pick) {
        RoomPlace place;
        const DirectoryAnswer found = directory_->PickJoinable(loop_, place);
        // An answer naming this loop is not followed, since the scan above has just found no
        // joinable room here.
        if (found == DirectoryAnswer::Ok && !(place.loop == loop_ && place.host.empty()))
            return RedirectTo(p, place);
        if (found == DirectoryAnswer::Unavailable) {
            Send(p, JoinFailed{RoomOp::JoinRandom, JoinError::Unavailable,
                               "The room directory is unavailable"});
            return;
        }
        Send(p, JoinFailed{RoomOp::JoinRandom, JoinError::NoOpenRoom, "No open room"});
        return;
    }
    AddMember(*pick, p, false);
}

// Callers have checked that the room has a free place and that p is in no room. The others are
// told before p is in the list, so the joiner gets no MemberJoined about itself; its RoomJoined is
// built afterwards and does include it.
void RaceService::AddMember(Room& room, Peer& p, bool created) {
    Member joiner{p.id, p.name};
    for (auto id : room.members)
        if (Peer* q = Find(id)) Send(*q, MemberJoined{joiner});
    room.members.push_back(p.id);
    p.room = &room;
    // Reset at each join, so RelayCall accepts one AskJoinRoom per stay in a room.
    p.announced = false;
    stats_.inLobby.fetch_sub(1, std::memory_order_relaxed);
    stats_.inRooms.fetch_add(1, std::memory_order_relaxed);
    Publish(room);
    RoomJoined joined;
    joined.created = created;
    joined.name = room.name;
    joined.maxPlayers = room.maxPlayers;
    joined.open = room.open;
    joined.masterId = room.master;
    for (auto id : room.members)
        if (Peer* q = Find(id)) joined.members.push_back({q->id, q->name});
    Send(p, joined);
    // Replays objects made before this join, whose ObjectCreated messages the joiner never got.
    // They follow RoomJoined on the same reliable channel, so the client knows its room first.
    for (const auto& o : room.objects) Send(p, ObjectCreated{o.id, o.name, o.owner});
    if (!created)
        log::Info("race", "player {} joined room \"{}\" ({}/{})", p.id, room.name,
                  room.members.size(), room.maxPlayers);
}

// Shared by leaving, kicking, Break and Erase. It may destroy the room, so callers must not touch
// their Room pointer afterwards unless another member surely remains.
void RaceService::RemoveFromRoom(Peer& p, LeaveReason why, bool tellLeaver) {
    Room* room = p.room;
    assert(room && "RemoveFromRoom on a peer outside any room");
    p.room = nullptr;
    // Waiting frames belong to objects of the room being left.
    p.pendingFrames.clear();
    std::erase(room->members, p.id);
    stats_.inRooms.fetch_sub(1, std::memory_order_relaxed);
    if (p.state == PeerState::Lobby) stats_.inLobby.fetch_add(1, std::memory_order_relaxed);
    if (tellLeaver) Send(p, RoomLeft{why});
    log::Info("race", "player {} left room \"{}\"{}", p.id, room->name,
              why == LeaveReason::Kicked ? " (kicked)" : "");
    if (room->members.empty()) {
        directory_->Release(room->name);
        rooms_.erase(room->name);  // room is gone from here on
        stats_.rooms.store(rooms_.size(), std::memory_order_relaxed);
        return;
    }
    // The leaver's objects go with it.
    std::vector<std::uint32_t> gone;
    // Collects the ids while erasing, because the remaining members must be told of each one
    // below.
    std::erase_if(room->objects, [&](const NetObject& o) {
        if (o.owner != p.id) return false;
        gone.push_back(o.id);
        return true;
    });
    if (room->master == p.id) {
        // Members are kept in join order, so the longest-present one takes over. With members 7, 9
        // and 12 and master 7 leaving, 9 becomes master.
        room->master = room->members.front();
        log::Info("race", "room \"{}\": master is now player {}", room->name, room->master);
    }
    Publish(*room);
    for (auto id : room->members) {
        Peer* q = Find(id);
        if (!q) continue;
        for (auto obj : gone) {
            // Drops a frame still waiting for the destroyed object, which would otherwise be sent
            // after ObjectDestroyed.
            q->pendingFrames.erase(obj);
            Send(*q, ObjectDestroyed{obj});
        }
        // Carries the current master every time, changed or not, so receivers need not work out
        // the succession themselves.
        Send(*q, MemberLeft{p.id, room->master});
    }
}

void RaceService::SendRoomList(Peer& p) {
    RoomList list;
    // Taken from the directory rather than rooms_, so rooms of other loops can be listed too;
    // kMaxRoomsListed bounds the message.
    list.rooms = directory_->List(kMaxRoomsListed);
    Send(p, list);
}

// ---- calls and objects ----------------------------------------------------------------------

void RaceService::RelayCall(Peer& p, Call& call) {
    Room* room = p.room;
    // The checks below form one chain that keeps the first reason found. Its order matters: the
    // room and the rule are tested for null before later branches read them. A refused call is
    // counted and logged but does not disconnect the sender.
    const CallRule* rule = FindRule(call.name);
    const bool isMaster = room && room->master == p.id;
    const char* why = nullptr;
    if (!room)
        why = "sender is in no room";
    else if (!rule)
        why = "unknown call";
    else if (rule->target != call.target)
        why = "wrong target";
    else if (rule->sender == Sender::Master && !isMaster)
        why = "only the master may send it";
    else if (rule->sender == Sender::NonMaster && isMaster)
        why = "the master may not send it";
    else if (!TextArgOk(*rule, call.arg))
        why = "its name argument is too long or not clean text";
    else if (call.name == "AskJoinRoom" && p.announced)
        // The master appends every announcement to its member list: once per join is all a
        // joiner needs, so repeats cannot grow that list.
        why = "the joiner already announced itself in this room";
    if (why) {
        Bump(stats_.callsDropped);
        log::Warn("race", "dropped call \"{}\" from player {}: {}", call.name, p.id, why);
        return;
    }
    // Set only once the call is accepted, so a refused announcement does not use up the joiner's
    // one chance.
    if (call.name == "AskJoinRoom") p.announced = true;
    // The argument is moved, so from here on it is read from `out`, as the kick below does.
    CallDelivered out{call.name, std::move(call.arg), p.id};
    for (auto id : std::vector<std::uint32_t>(room->members)) {
        bool deliver = call.target == CallTarget::All ||
                       (call.target == CallTarget::Others && id != p.id) ||
                       (call.target == CallTarget::Master && id == room->master);
        if (!deliver) continue;
        if (Peer* q = Find(id)) Send(*q, out);
    }
    Bump(stats_.callsRelayed);
    if (call.name == "SendKickPlayer") {
        // The kicked device leaves by its own name check too; the service makes it stick.
        std::string target(out.arg.begin(), out.arg.end());
        for (auto id : std::vector<std::uint32_t>(room->members)) {
            Peer* q = Find(id);
            // Names are compared exactly, and every other member with that name is removed, not
            // just the first. The loop needs its copy of the list because RemoveFromRoom erases
            // from the original. The sender is skipped, so the room never becomes empty and stays
            // valid.
            if (q && q->id != p.id && q->name == target) {
                RemoveFromRoom(*q, LeaveReason::Kicked, true);
                if (p.room != room) break;  // cannot happen: the sender stays; defensive
            }
        }
    }
}

// The sender becomes the owner, which later decides whose frames RelayFrame accepts. A refused
// request gets no reply.
void RaceService::CreateObjectFor(Peer& p, const CreateObject& req) {
    if (!p.room || req.templateName.empty()) {
        log::Warn("race", "player {}: object request outside a room or without a name", p.id);
        return;
    }
    if (p.room->objects.size() >= kMaxObjectsPerRoom) {
        log::Warn("race", "room \"{}\" has too many objects; request dropped", p.room->name);
        return;
    }
    // Ids are unique across the loop's rooms until the counter wraps, and the wrap skips 0. A
    // template "Car" gives the name "Car(Clone)".
    NetObject obj{nextObjectId_++, p.id, req.templateName + "(Clone)"};
    if (nextObjectId_ == 0) nextObjectId_ = 1;
    p.room->objects.push_back(obj);
    // Goes to the creator as well, which learns the assigned id this way and needs it for its
    // frames.
    for (auto id : p.room->members)
        if (Peer* q = Find(id)) Send(*q, ObjectCreated{obj.id, obj.name, obj.owner});
}

// ---- stream ---------------------------------------------------------------------------------

void RaceService::RelayFrame(Peer& p, const StreamFrame& frame, std::span<const std::uint8_t> raw) {
    // Only the owner of an object in the sender's current room may stream for it. Other frames are
    // counted and dropped without a disconnect, so a frame that crosses with a room change does no
    // harm to the connection.
    Room* room = p.room;
    bool owned = room && std::any_of(room->objects.begin(), room->objects.end(), [&](auto& o) {
                     return o.id == frame.objectId && o.owner == p.id;
                 });
    if (!owned) {
        Bump(stats_.framesDropped);
        return;
    }
    // The client's message is forwarded as it came: the format is the same both ways.
    for (auto id : room->members) {
        if (id == p.id) continue;
        Peer* q = Find(id);
        if (!q) continue;
        // One slot per object and receiver, holding just the newest frame. If three frames for
        // object 5 arrive before a flush, two count as superseded and the third is sent. The bytes
        // are copied because the packet is freed after the handler.
        auto [it, fresh] = q->pendingFrames.try_emplace(frame.objectId);
        if (!fresh) Bump(stats_.framesSuperseded);
        it->second.assign(raw.begin(), raw.end());
        streamDirty_.insert(id);
    }
}

// Visits only receivers with waiting frames. One whose backlog is too large stays in the set and
// is tried again in the next Poll.
void RaceService::FlushStreams() {
    for (auto it = streamDirty_.begin(); it != streamDirty_.end();) {
        Peer* q = Find(*it);
        if (q) FlushStream(*q);
        if (!q || q->pendingFrames.empty())
            it = streamDirty_.erase(it);
        else
            ++it;
    }
}

void RaceService::FlushStream(Peer& q) {
    for (auto it = q.pendingFrames.begin(); it != q.pendingFrames.end();) {
        // `queued` includes reliable messages too. The test precedes each frame, so the limit can
        // be passed by one frame: with a limit of 10000 and 9900 queued, a 500-byte frame goes out
        // and the next one waits.
        if (*q.queued > config_.streamBacklogBytes) return;  // wait; a newer frame may replace it
        // Without this flag ENet would send a frame too big for one datagram as reliable
        // fragments, and old frames would be resent instead of replaced.
        if (SendRaw(q, it->second, kChannelStream, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT))
            Bump(stats_.framesRelayed);
        // Removed even when the send failed: a lost frame is not retried, the next one replaces
        // it.
        it = q.pendingFrames.erase(it);
    }
}

// ---- sending, limits and timers -------------------------------------------------------------

void RaceService::Send(Peer& to, const Message& m) {
    // A closing peer gets nothing more, except the two kinds of message that go with a close.
    if (to.state == PeerState::Closing && !std::holds_alternative<Refused>(m) &&
        !std::holds_alternative<StatusReply>(m))
        return;
    Bytes data = Encode(m);
    if (*to.queued + data.size() > config_.maxOutboundBytes) {
        // The break is queued, not done here, because callers send while looping over a room's
        // members and Break would change that list under them. The flag keeps further overflowing
        // messages from queuing the peer again.
        if (!to.pendingBreak) {
            to.pendingBreak = DisconnectCode::QueueOverflow;
            breakQueue_.push_back(to.id);
        }
        return;
    }
    SendRaw(to, data, kChannelControl, ENET_PACKET_FLAG_RELIABLE);
}

bool RaceService::SendRaw(Peer& to, std::span<const std::uint8_t> data, std::uint8_t channel,
                          std::uint32_t flags) {
    // ENet copies the data, so the caller's buffer may go away right after the call.
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
    if (!packet) return false;
    // From here on, freeing the packet in any way lowers the counter again through ReleasePacket.
    packet->userData = new PacketTag{to.queued, data.size()};
    packet->freeCallback = ReleasePacket;
    *to.queued += data.size();
    // ENet applies its one size limit both ways; ours is for what peers send. What the service
    // sends (a status reply, a relayed call with its sender id) may be a little larger.
    const std::size_t inboundLimit = host_->maximumPacketSize;
    host_->maximumPacketSize = std::max(inboundLimit, data.size());
    const int sent = enet_peer_send(to.enet, channel, packet);
    // Restored at once; left raised, it would also loosen the cap on incoming messages.
    host_->maximumPacketSize = inboundLimit;
    if (sent != 0) {
        // ENet does not take over a packet it refused. With no references left it is ours to
        // destroy, which also undoes the addition to the counter.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Starts the disconnect and leaves the room but does not destroy the Peer, so p stays valid for
// the caller. Erase follows on ENet's disconnect event or in Sweep. A second call does nothing, so
// the first reason wins.
void RaceService::Break(Peer& p, DisconnectCode code, bool graceful) {
    if (p.state == PeerState::Closing) return;
    // These three codes are normal endings and are not counted as broken peers.
    if (code != DisconnectCode::StatusDone && code != DisconnectCode::VersionRefused &&
        code != DisconnectCode::Redirected) {
        Bump(stats_.peersBroken);
        log::Warn("race", "disconnecting peer {} ({}): {}", p.id, p.addressText,
                  DisconnectText(static_cast<std::uint32_t>(code)));
    }
    // Must precede the state change: RemoveFromRoom puts a lobby-state peer back on the lobby
    // counter, and the next line takes it off. With 3 in the lobby, a player breaking out of a
    // room moves the counter to 4 and back to 3.
    if (p.room) RemoveFromRoom(p, LeaveReason::Requested, false);
    if (p.state == PeerState::Lobby) stats_.inLobby.fetch_sub(1, std::memory_order_relaxed);
    p.state = PeerState::Closing;
    p.closingSince = Clock::now();
    p.pendingFrames.clear();
    // The graceful form sends what is queued before disconnecting; the other discards the queue.
    if (graceful)
        enet_peer_disconnect_later(p.enet, static_cast<enet_uint32>(code));
    else
        enet_peer_disconnect(p.enet, static_cast<enet_uint32>(code));
}

void RaceService::ProcessPendingBreaks() {
    // Works on a list of its own, because a Break tells the other members, and one of those sends
    // may overflow and queue another break. Such late entries wait for the next call.
    auto queue = std::move(breakQueue_);
    breakQueue_.clear();
    for (auto id : queue) {
        Peer* p = Find(id);
        // The peer may have gone since it was queued, so the id is looked up again.
        if (p && p->pendingBreak) Break(*p, *p->pendingBreak);
    }
}

// Applies the time limits. Timeouts are queued for ProcessPendingBreaks, which Poll calls right
// after, and expired closing peers are gathered first because Erase would invalidate the loop over
// peers_.
void RaceService::Sweep(Clock::time_point now) {
    using std::chrono::milliseconds;
    std::vector<std::uint32_t> reap;
    for (auto& [id, peer] : peers_) {
        Peer& p = *peer;
        if (p.state == PeerState::Closing) {
            if (now - p.closingSince > kClosingGrace) reap.push_back(id);
        } else if (p.state == PeerState::Handshake &&
                   now - p.connectedAt > milliseconds(config_.handshakeTimeoutMs)) {
            // Measured from the connect, so the limit holds whatever the peer does at the
            // transport level.
            p.pendingBreak = DisconnectCode::HandshakeTimeout;
            breakQueue_.push_back(id);
        } else if (now - p.lastHeard > milliseconds(config_.idleTimeoutMs)) {
            p.pendingBreak = DisconnectCode::IdleTimeout;
            breakQueue_.push_back(id);
        }
    }
    // A peer that never acknowledges our goodbye is dropped without one.
    for (auto id : reap) {
        Peer* p = Find(id);
        if (!p) continue;
        // Saved because Erase destroys *p. The reset raises no disconnect event, so OnDisconnect
        // will not run for this peer and the bookkeeping has to be done here.
        ENetPeer* enet = p->enet;
        Erase(*p);
        enet->data = nullptr;
        enet_peer_reset(enet);
    }
}

// Rooms and queues keep ids and look them up here, so a peer that has gone gives null instead of a
// dangling pointer. The result is valid until Erase.
RaceService::Peer* RaceService::Find(std::uint32_t id) {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second.get();
}

// ---- status ---------------------------------------------------------------------------------

std::string RaceService::StatusJson() const {
    // Walks rooms_ and peers_ without a lock, so it must run on the thread that polls this
    // service, unlike stats().
    nlohmann::json rooms = nlohmann::json::array();
    for (const auto& [name, room] : rooms_) {
        // Only the list is cut; roomCount below still gives the full number.
        if (rooms.size() >= 1000) break;  // keeps the reply within one message
        rooms.push_back({{"name", name},
                         {"players", room->members.size()},
                         {"maxPlayers", room->maxPlayers},
                         {"open", room->open},
                         {"master", room->master}});
    }
    // Counted from the peers themselves. Those in handshake or closing appear in "peers" only: 10
    // peers with 2 in handshake, 3 in the lobby and 5 in rooms give 10, 3 and 5.
    std::size_t inLobby = 0, inRooms = 0;
    for (const auto& [id, p] : peers_) {
        if (p->state != PeerState::Lobby) continue;
        (p->room ? inRooms : inLobby)++;
    }
    nlohmann::json j = {
        {"service", "velmora-race"},
        {"gameVersion", config_.gameVersion},
        {"protocol", kProtocolVersion},
        {"peers", peers_.size()},
        {"playersInLobby", inLobby},
        {"playersInRooms", inRooms},
        {"roomCount", rooms_.size()},
        {"rooms", rooms},
        {"framesRelayed", stats_.framesRelayed.load()},
        {"framesSuperseded", stats_.framesSuperseded.load()},
        {"callsRelayed", stats_.callsRelayed.load()},
        {"callsDropped", stats_.callsDropped.load()},
        {"peersDisconnectedForLimits", stats_.peersBroken.load()},
        {"redirects", stats_.redirects.load()},
    };
    // The status peer counts itself; fine for an operator's view. Names are checked when they
    // arrive; the replacing dump is the second line of defence, so the status never throws.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads atomics only, so other threads may call it while the loop runs. Each counter is loaded on
// its own, so the values can come from slightly different moments and need not add up exactly.
RaceService::Stats RaceService::stats() const {
    constexpr auto r = std::memory_order_relaxed;
    Stats s;
    s.framesRelayed = stats_.framesRelayed.load(r);
    s.framesSuperseded = stats_.framesSuperseded.load(r);
    s.framesDropped = stats_.framesDropped.load(r);
    s.callsRelayed = stats_.callsRelayed.load(r);
    s.callsDropped = stats_.callsDropped.load(r);
    s.peersBroken = stats_.peersBroken.load(r);
    s.redirects = stats_.redirects.load(r);
    s.peers = stats_.peers.load(r);
    s.rooms = stats_.rooms.load(r);
    s.inLobby = stats_.inLobby.load(r);
    s.inRooms = stats_.inRooms.load(r);
    return s;
}

}  // namespace vel::race
