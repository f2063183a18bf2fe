// The race wire format shared by the race client and the velmora-race service.
//
// Transport: ENet over UDP with two channels.
//   channel 0 (kChannelControl): reliable, ordered. Every message except StreamFrame.
//   channel 1 (kChannelStream):  unreliable sequenced, unreliable fragments. StreamFrame only;
//                                a lost or late frame is simply superseded by the next one.
// One ENet packet carries exactly one message:
//
//   u8 protocol version (kProtocolVersion) | u8 message type | body
//
// Integers are little-endian. `str` is u16 length + bytes, `bytes` is u32 length + bytes; both
// are bounded (names kMaxNameBytes, call arguments and frames kMaxPayloadBytes, status text
// kMaxStatusBytes). Every `str` is clean text (see IsCleanText): valid UTF-8 without control
// characters. A message must be consumed exactly: trailing bytes make it malformed.
//
// Client -> service                           Service -> client
//   Hello        str game, str player           Welcome      u32 id, u32 idle ms, str service
//   ListRooms    -                              Refused      str reason
//   CreateRoom   str name (empty: service       RoomList     u16 n, n * (str name, u8 players,
//                picks one), u8 max players                  u8 max, u8 open)
//   JoinRoom     str name                       RoomJoined   u8 created, str name, u8 max,
//   JoinRandom   -                                           u8 open, u32 master, u16 n,
//   LeaveRoom    -                                           n * (u32 id, str name)
//   CloseRoom    -                              JoinFailed   u8 op, u8 code, str reason
//   Call         u8 target, str name, bytes     RoomLeft     u8 why
//   CreateObject str template                   MemberJoined u32 id, str name
//   StreamFrame  u32 object, u32 seq, bytes     MemberLeft   u32 id, u32 master
//   KeepAlive    -                              RoomState    u8 open
//   StatusRequest -  (instead of Hello)         CallDelivered str name, bytes, u32 sender
//                                               ObjectCreated u32 object, str name, u32 owner
//                                               ObjectDestroyed u32 object
//                                               StreamFrame  u32 object, u32 seq, bytes
//                                               StatusReply  bytes JSON text
//                                               Redirect     str host (empty: the same host),
//                                                            u16 port
//
// A connection starts with Hello (or StatusRequest, answered once and then closed). The service
// ends a connection with an ENet disconnect whose data is a DisconnectCode.
// Redirect answers a room request (CreateRoom, JoinRoom, JoinRandom) whose room lives, or is
// to be made, on another event loop or machine: the client connects there, says Hello again
// and repeats the request. The old connection ends with DisconnectCode::Redirected.
// Bump kProtocolVersion on any change to this table; a service refuses other versions with a
// Refused message encoded in the header layout above, which never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct _ENetHost;

namespace vel::race {

inline constexpr std::uint8_t kProtocolVersion = 2;
inline constexpr std::uint8_t kChannelControl = 0;
inline constexpr std::uint8_t kChannelStream = 1;
inline constexpr std::size_t kChannelCount = 2;

inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kMaxPayloadBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kMaxStatusBytes = std::size_t{1024} * 1024;
inline constexpr std::size_t kMaxRoomsListed = 100;
inline constexpr std::size_t kMaxMembersListed = 16;
// Largest message a client may send: a full frame or call argument plus its header and names.
inline constexpr std::size_t kMaxClientMessageBytes = kMaxPayloadBytes + 2 * kMaxNameBytes + 32;

enum class MsgType : std::uint8_t {
    Hello = 1,
    Welcome = 2,
    Refused = 3,
    ListRooms = 4,
    RoomList = 5,
    CreateRoom = 6,
    JoinRoom = 7,
    JoinRandom = 8,
    LeaveRoom = 9,
    CloseRoom = 10,
    RoomJoined = 11,
    JoinFailed = 12,
    RoomLeft = 13,
    MemberJoined = 14,
    MemberLeft = 15,
    RoomState = 16,
    Call = 17,
    CallDelivered = 18,
    CreateObject = 19,
    ObjectCreated = 20,
    ObjectDestroyed = 21,
    StreamFrame = 22,
    KeepAlive = 23,
    StatusRequest = 24,
    StatusReply = 25,
    Redirect = 26,
};

// Who receives a remote call.
enum class CallTarget : std::uint8_t { Others = 0, Master = 1, All = 2 };

// Which room request failed.
enum class RoomOp : std::uint8_t { Create = 0, Join = 1, JoinRandom = 2 };

enum class JoinError : std::uint8_t {
    NameTaken = 1,
    Full = 2,
    Closed = 3,
    Missing = 4,
    NoOpenRoom = 5,
    AlreadyInRoom = 6,
    BadRequest = 7,
    TooManyRooms = 8,
    Unavailable = 9,  // the room directory cannot be reached
};

enum class LeaveReason : std::uint8_t { Requested = 0, Kicked = 1 };

// True when `text` is valid UTF-8 (shortest forms, no surrogates) and holds no control
// character (U+0000-U+001F, U+007F-U+009F). Names, room names and reasons must be.
bool IsCleanText(std::string_view text);

// Carried in the data of the service's ENet disconnect.
enum class DisconnectCode : std::uint32_t {
    None = 0,
    VersionRefused = 1,
    Malformed = 2,
    TooLarge = 3,
    RateLimited = 4,
    IdleTimeout = 5,
    HandshakeTimeout = 6,
    TooManyFromAddress = 7,
    QueueOverflow = 8,
    Shutdown = 9,
    ServiceFull = 10,
    StatusDone = 11,
    InternalError = 12,  // the service failed on one of the peer's messages
    Redirected = 13,     // sent elsewhere by a Redirect
};

// Human-readable text for a disconnect code, for logs and the game's diagnostics.
std::string_view DisconnectText(std::uint32_t code);

struct RoomInfo {
    std::string name;
    std::uint8_t players = 0;
    std::uint8_t maxPlayers = 0;
    bool open = true;
    bool operator==(const RoomInfo&) const = default;
};

struct Member {
    std::uint32_t id = 0;
    std::string name;
    bool operator==(const Member&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

struct Hello {
    std::string gameVersion;
    std::string playerName;
};
struct Welcome {
    std::uint32_t playerId = 0;
    std::uint32_t idleTimeoutMs = 0;
    std::string serviceVersion;
};
struct Refused {
    std::string reason;
};
struct ListRooms {};
struct RoomList {
    std::vector<RoomInfo> rooms;
};
struct CreateRoom {
    std::string name;
    std::uint8_t maxPlayers = 2;
};
struct JoinRoom {
    std::string name;
};
struct JoinRandom {};
struct LeaveRoom {};
struct CloseRoom {};
struct RoomJoined {
    bool created = false;
    std::string name;
    std::uint8_t maxPlayers = 0;
    bool open = true;
    std::uint32_t masterId = 0;
    std::vector<Member> members;
};
struct JoinFailed {
    RoomOp op = RoomOp::Join;
    JoinError code = JoinError::Missing;
    std::string reason;
};
struct RoomLeft {
    LeaveReason why = LeaveReason::Requested;
};
struct MemberJoined {
    Member member;
};
struct MemberLeft {
    std::uint32_t id = 0;
    std::uint32_t masterId = 0;
};
struct RoomState {
    bool open = true;
};
struct Call {
    CallTarget target = CallTarget::Others;
    std::string name;
    Bytes arg;
};
struct CallDelivered {
    std::string name;
    Bytes arg;
    std::uint32_t senderId = 0;
};
struct CreateObject {
    std::string templateName;
};
struct ObjectCreated {
    std::uint32_t objectId = 0;
    std::string name;
    std::uint32_t ownerId = 0;
};
struct ObjectDestroyed {
    std::uint32_t objectId = 0;
};
struct StreamFrame {
    std::uint32_t objectId = 0;
    std::uint32_t seq = 0;
    Bytes data;
};
struct KeepAlive {};
struct StatusRequest {};
struct StatusReply {
    std::string json;
};
struct Redirect {
    std::string host;  // empty: the host the client already speaks to
    std::uint16_t port = 0;
};

using Message =
    std::variant<Hello, Welcome, Refused, ListRooms, RoomList, CreateRoom, JoinRoom, JoinRandom,
                 LeaveRoom, CloseRoom, RoomJoined, JoinFailed, RoomLeft, MemberJoined, MemberLeft,
                 RoomState, Call, CallDelivered, CreateObject, ObjectCreated, ObjectDestroyed,
                 StreamFrame, KeepAlive, StatusRequest, StatusReply, Redirect>;

MsgType TypeOf(const Message& m);

// Serializes one message. Asserts that the message stays within the wire bounds (a caller bug).
Bytes Encode(const Message& m);
// Checks that a message fits the wire bounds; callers with outside input use this first.
bool FitsWire(const Message& m);

enum class DecodeError {
    None,
    Empty,
    Version,
    UnknownType,
    Truncated,
    TooLong,
    Trailing,
    BadValue,
    BadText
};

struct Decoded {
    std::optional<Message> message;
    DecodeError error = DecodeError::None;
    std::uint8_t version = 0;  // the sender's protocol version, when at least one byte arrived
};

// Parses one message; never reads outside `data`, never throws.
Decoded Decode(std::span<const std::uint8_t> data);
std::string_view DecodeErrorText(DecodeError e);

// Test and bench aid: drops this fraction of the UDP datagrams `host` receives, before ENet
// sees them, so ENet's retransmission and our stream handling face a lossy link. Rate 0
// removes it. Not for production use.
void SetSimulatedLoss(_ENetHost* host, double rate, std::uint32_t seed);

}  // namespace vel::race
