// Encoding and defensive decoding of race wire messages, and the simulated-loss hook.
#include "platform/net/RaceProtocol.hpp"

#include <enet/enet.h>

#include <cassert>
#include <cstring>
#include <mutex>
#include <random>
#include <type_traits>
#include <unordered_map>

namespace vel::race {

namespace {

// Inherits the call operator of each lambda it is built from, so std::visit picks the handler by
// overload resolution. A lambda naming the exact message type beats the generic const auto& one,
// so the catch-all may stand anywhere in the list.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Deduces the base list from the lambdas in the braces, whose types cannot be written out.
template <class... F>
Overload(F...) -> Overload<F...>;

// Appends fields to a caller's buffer, packed without padding and low byte first, whatever the
// machine's own byte order. It checks no message limits; those are FitsWire's job. The buffer is
// held by reference and must outlive the writer.
class Writer {
  public:
    explicit Writer(Bytes& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    // Low byte first: 0x1234 goes out as 34 12.
    void U16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The 16-bit prefix counts bytes, not characters, and no terminator follows: "ab" becomes 02
    // 00 61 62.
    void Str(std::string_view s) {
        assert(s.size() <= 0xffff && "string too long for the wire");
        U16(static_cast<std::uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // The length takes four bytes here against two in Str, so a field written with one must be
    // read with its namesake in Reader, or each field after it shifts.
    void Blob(std::span<const std::uint8_t> b) {
        U32(static_cast<std::uint32_t>(b.size()));
        out_.insert(out_.end(), b.begin(), b.end());
    }

  private:
    Bytes& out_;
};

// Reads the fields Writer wrote, with a sticky error: after the first failure each read returns
// zero or empty and the position stays put. Decode can therefore read a whole body in a row and
// test the result once at the end. The bytes are not copied, so they must outlive the reader.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> d) : d_(d) {}
    DecodeError error() const { return err_; }
    bool ok() const { return err_ == DecodeError::None; }
    bool AtEnd() const { return pos_ == d_.size(); }
    // The first error wins. If a JoinFailed body is cut off, its code reads as 0 and fails the
    // range check too, but the caller still sees Truncated.
    void Fail(DecodeError e) {
        if (err_ == DecodeError::None) err_ = e;
    }

    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return d_[pos_++];
    }
    std::uint16_t U16() {
        if (!Need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(d_[pos_] | (d_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t v = 0;
        // The cast comes before the shift because a byte of 0x80 or more moved up by 24 would not
        // fit a signed int.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(d_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    // Accepts only 0 and 1, so a flag has a single encoding; a 2 is BadValue. After a failed read
    // the result is false.
    bool Bool() {
        std::uint8_t v = U8();
        if (v > 1) Fail(DecodeError::BadValue);
        return v == 1;
    }
    // Takes the limit in bytes. The length is tested against it before the remaining data, so an
    // oversized claim is TooLong even when the bytes are missing too. Length 0 is a valid empty
    // string.
    std::string Str(std::size_t max) {
        std::size_t n = U16();
        if (!ok()) return {};
        if (n > max) {
            Fail(DecodeError::TooLong);
            return {};
        }
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(d_.data() + pos_), n);
        pos_ += n;
        if (!IsCleanText(s)) {
            Fail(DecodeError::BadText);
            return {};
        }
        return s;
    }
    // The limit is applied before anything is allocated, so a length prefix claiming gigabytes
    // costs no memory. Unlike Str, the content is not checked as text.
    Bytes Blob(std::size_t max) {
        std::size_t n = U32();
        if (!ok()) return {};
        if (n > max) {
            Fail(DecodeError::TooLong);
            return {};
        }
        if (!Need(n)) return {};
        Bytes b(d_.begin() + static_cast<std::ptrdiff_t>(pos_),
                d_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return b;
    }

  private:
    bool Need(std::size_t n) {
        if (!ok()) return false;
        // Compares with what is left instead of adding n to pos_, which could wrap. pos_ never
        // passes the end, so the subtraction cannot wrap: with 10 bytes, position 8 and n = 4, 2 <
        // 4 gives Truncated.
        if (d_.size() - pos_ < n) {
            Fail(DecodeError::Truncated);
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> d_;
    std::size_t pos_ = 0;
    DecodeError err_ = DecodeError::None;
};

// Maps a message struct to its wire type. The unspecialised value is Hello, so a new message
// struct needs its own line in the list below; without one it would be sent labelled as a Hello.
template <class T>
constexpr MsgType kTypeOf = MsgType::Hello;
// T serves as both the struct and the enumerator, so the two must be spelled the same.
#define VEL_RACE_TYPE(T) \
    template <>          \
    constexpr MsgType kTypeOf<T> = MsgType::T;
VEL_RACE_TYPE(Hello)
VEL_RACE_TYPE(Welcome)
VEL_RACE_TYPE(Refused)
VEL_RACE_TYPE(ListRooms)
VEL_RACE_TYPE(RoomList)
VEL_RACE_TYPE(CreateRoom)
VEL_RACE_TYPE(JoinRoom)
VEL_RACE_TYPE(JoinRandom)
VEL_RACE_TYPE(LeaveRoom)
VEL_RACE_TYPE(CloseRoom)
VEL_RACE_TYPE(RoomJoined)
VEL_RACE_TYPE(JoinFailed)
VEL_RACE_TYPE(RoomLeft)
VEL_RACE_TYPE(MemberJoined)
VEL_RACE_TYPE(MemberLeft)
VEL_RACE_TYPE(RoomState)
VEL_RACE_TYPE(Call)
VEL_RACE_TYPE(CallDelivered)
VEL_RACE_TYPE(CreateObject)
VEL_RACE_TYPE(ObjectCreated)
VEL_RACE_TYPE(ObjectDestroyed)
VEL_RACE_TYPE(StreamFrame)
VEL_RACE_TYPE(KeepAlive)
VEL_RACE_TYPE(StatusRequest)
VEL_RACE_TYPE(StatusReply)
VEL_RACE_TYPE(Redirect)
#undef VEL_RACE_TYPE

bool NameOk(const std::string& s) {
    // The same byte limit and text rule that Reader::Str applies to names, so a name accepted here
    // also decodes. An empty name passes.
    return s.size() <= kMaxNameBytes && IsCleanText(s);
}

bool ReasonOk(const std::string& s) {
    // 1024 has to match the limit Decode passes to Str for Refused and JoinFailed.
    return s.size() <= 1024 && IsCleanText(s);
}

}  // namespace

// Walks the text one UTF-8 character at a time and stops at the first invalid sequence or control
// character. Empty text is clean. Both directions use it: FitsWire before sending and Reader::Str
// on arrival.
bool IsCleanText(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            // Tab, newline and NUL fall under 0x20 and are refused along with DEL, so text passing
            // this check is a single line.
            if (c < 0x20 || c == 0x7f) return false;
            ++p;
            continue;
        }
        // The lead byte gives the sequence length and the top bits of the code point; min is the
        // smallest value that needs that length. For E2 82 AC, len is 3 and cp goes from 2 to 0x82
        // to 0x20AC, the euro sign.
        std::size_t len = 0;
        std::uint32_t cp = 0, min = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2, cp = c & 0x1f, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3, cp = c & 0x0f, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;  // a continuation byte or 0xf8-0xff where a character starts
        }
        // Must come before the loop, which reads p[1] to p[len - 1]; a character cut off at the
        // end of the text is refused here.
        if (static_cast<std::size_t>(end - p) < len) return false;
        for (std::size_t i = 1; i < len; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Refuses overlong forms, values past Unicode's end and UTF-16 surrogates. C0 80 decodes
        // to 0, below its min of 0x80. Lead bytes F5 to F7 pass the length test above but end
        // here, as F5 already starts at 0x140000.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        // These take two bytes in UTF-8, so the ASCII test above cannot catch them: C2 85 becomes
        // 0x85.
        if (cp >= 0x80 && cp <= 0x9f) return false;  // C1 controls
        p += len;
    }
    return true;
}

// Takes the raw number because it may hold a value outside the enum; such a code gets the same
// text as None. The switch has no default, which lets compilers warn when a new code lacks a text.
// The views point at literals and stay valid.
std::string_view DisconnectText(std::uint32_t code) {
    switch (static_cast<DisconnectCode>(code)) {
        case DisconnectCode::None:
            return "disconnected";
        case DisconnectCode::VersionRefused:
            return "game version refused";
        case DisconnectCode::Malformed:
            return "malformed message";
        case DisconnectCode::TooLarge:
            return "message too large";
        case DisconnectCode::RateLimited:
            return "sending too fast";
        case DisconnectCode::IdleTimeout:
            return "idle timeout";
        case DisconnectCode::HandshakeTimeout:
            return "handshake timeout";
        case DisconnectCode::TooManyFromAddress:
            return "too many connections from this address";
        case DisconnectCode::QueueOverflow:
            return "not reading fast enough";
        case DisconnectCode::Shutdown:
            return "service shutting down";
        case DisconnectCode::ServiceFull:
            return "service full";
        case DisconnectCode::StatusDone:
            return "status sent";
        case DisconnectCode::InternalError:
            return "the service could not handle a message";
        case DisconnectCode::Redirected:
            return "sent to another race server";
    }
    return "disconnected";
}

MsgType TypeOf(const Message& m) {
    // decltype(v) is a const reference, while kTypeOf is specialised for the plain structs, hence
    // the decay.
    return std::visit([](const auto& v) { return kTypeOf<std::decay_t<decltype(v)>>; }, m);
}

// Tests strings, lists and payloads against the size limits Decode enforces. Call it before Encode
// with data from outside, since Encode only asserts it. Messages with nothing of variable length
// fall to the last lambda and pass.
bool FitsWire(const Message& m) {
    return std::visit(
        Overload{
            [](const Hello& v) { return NameOk(v.gameVersion) && NameOk(v.playerName); },
            [](const Welcome& v) { return NameOk(v.serviceVersion); },
            [](const Refused& v) { return ReasonOk(v.reason); },
            [](const RoomList& v) {
                if (v.rooms.size() > kMaxRoomsListed) return false;
                // One unfit name rejects the whole list; nothing is trimmed or skipped.
                for (const auto& r : v.rooms)
                    if (!NameOk(r.name)) return false;
                return true;
            },
            [](const CreateRoom& v) { return NameOk(v.name); },
            [](const JoinRoom& v) { return NameOk(v.name); },
            [](const RoomJoined& v) {
                if (!NameOk(v.name) || v.members.size() > kMaxMembersListed) return false;
                for (const auto& mb : v.members)
                    if (!NameOk(mb.name)) return false;
                return true;
            },
            [](const JoinFailed& v) { return ReasonOk(v.reason); },
            [](const MemberJoined& v) { return NameOk(v.member.name); },
            [](const Call& v) { return NameOk(v.name) && v.arg.size() <= kMaxPayloadBytes; },
            [](const CallDelivered& v) {
                return NameOk(v.name) && v.arg.size() <= kMaxPayloadBytes;
            },
            [](const CreateObject& v) { return NameOk(v.templateName); },
            [](const ObjectCreated& v) {
                // The 8 extra bytes leave room for the "(Clone)" suffix, which takes 7, so a
                // template name of full length still fits. Decode allows the same.
                return v.name.size() <= kMaxNameBytes + 8 && IsCleanText(v.name);
            },
            [](const StreamFrame& v) { return v.data.size() <= kMaxPayloadBytes; },
            [](const StatusReply& v) { return v.json.size() <= kMaxStatusBytes; },
            [](const Redirect& v) { return v.host.size() <= 255 && IsCleanText(v.host); },
            [](const auto&) { return true; },
        },
        m);
}

// Lays out a version byte, a type byte and then the body, with no total length: a LeaveRoom is
// just two bytes. The order of the writes below is the wire format, so a change to a body must be
// made in the matching Decode case too.
Bytes Encode(const Message& m) {
    assert(FitsWire(m) && "race message exceeds the wire bounds; check FitsWire first");
    Bytes out;
    out.reserve(16);
    Writer w(out);
    w.U8(kProtocolVersion);
    w.U8(static_cast<std::uint8_t>(TypeOf(m)));
    std::visit(
        Overload{
            [&](const Hello& v) {
                w.Str(v.gameVersion);
                w.Str(v.playerName);
            },
            [&](const Welcome& v) {
                w.U32(v.playerId);
                w.U32(v.idleTimeoutMs);
                w.Str(v.serviceVersion);
            },
            [&](const Refused& v) { w.Str(v.reason); },
            [&](const RoomList& v) {
                // The count goes first because entries vary in length and carry no end mark;
                // Decode reads exactly that many.
                w.U16(static_cast<std::uint16_t>(v.rooms.size()));
                for (const auto& r : v.rooms) {
                    w.Str(r.name);
                    w.U8(r.players);
                    w.U8(r.maxPlayers);
                    w.U8(r.open ? 1 : 0);
                }
            },
            [&](const CreateRoom& v) {
                w.Str(v.name);
                w.U8(v.maxPlayers);
            },
            [&](const JoinRoom& v) { w.Str(v.name); },
            [&](const RoomJoined& v) {
                w.U8(v.created ? 1 : 0);
                w.Str(v.name);
                w.U8(v.maxPlayers);
                w.U8(v.open ? 1 : 0);
                w.U32(v.masterId);
                w.U16(static_cast<std::uint16_t>(v.members.size()));
                for (const auto& mb : v.members) {
                    w.U32(mb.id);
                    w.Str(mb.name);
                }
            },
            [&](const JoinFailed& v) {
                w.U8(static_cast<std::uint8_t>(v.op));
                w.U8(static_cast<std::uint8_t>(v.code));
                w.Str(v.reason);
            },
            [&](const RoomLeft& v) { w.U8(static_cast<std::uint8_t>(v.why)); },
            [&](const MemberJoined& v) {
                w.U32(v.member.id);
                w.Str(v.member.name);
            },
            [&](const MemberLeft& v) {
                w.U32(v.id);
                w.U32(v.masterId);
            },
            [&](const RoomState& v) { w.U8(v.open ? 1 : 0); },
            [&](const Call& v) {
                w.U8(static_cast<std::uint8_t>(v.target));
                w.Str(v.name);
                w.Blob(v.arg);
            },
            [&](const CallDelivered& v) {
                w.Str(v.name);
                w.Blob(v.arg);
                w.U32(v.senderId);
            },
            [&](const CreateObject& v) { w.Str(v.templateName); },
            [&](const ObjectCreated& v) {
                w.U32(v.objectId);
                w.Str(v.name);
                w.U32(v.ownerId);
            },
            [&](const ObjectDestroyed& v) { w.U32(v.objectId); },
            [&](const StreamFrame& v) {
                w.U32(v.objectId);
                w.U32(v.seq);
                w.Blob(v.data);
            },
            [&](const StatusReply& v) {
                // Sent as a blob because Str's prefix stops at 65535 bytes and its text check
                // would refuse JSON containing line breaks.
                w.Blob({reinterpret_cast<const std::uint8_t*>(v.json.data()), v.json.size()});
            },
            [&](const Redirect& v) {
                w.Str(v.host);
                w.U16(v.port);
            },
            [](const auto&) {},  // messages without a body
        },
        m);
    return out;
}

// Returns either a complete message or an error, never a half-read message. The checks run from
// version to type to fields to leftover bytes, and the first failure decides the error.
Decoded Decode(std::span<const std::uint8_t> data) {
    Decoded d;
    if (data.empty()) {
        d.error = DecodeError::Empty;
        return d;
    }
    // Stored before the check, so the caller can see which version the sender used even when the
    // message is refused.
    d.version = data[0];
    if (d.version != kProtocolVersion) {
        d.error = DecodeError::Version;
        return d;
    }
    // The version byte is already dealt with, so the reader starts at the type byte.
    Reader r(data.subspan(1));
    const auto type = static_cast<MsgType>(r.U8());
    // Reached by a message holding only its version byte, which is Truncated.
    if (!r.ok()) {
        d.error = r.error();
        return d;
    }
    // A case may put a partly filled message here after a failed read; it goes no further than
    // this variable, because d.message is set only after the final checks.
    std::optional<Message> m;
    switch (type) {
        case MsgType::Hello: {
            Hello v;
            v.gameVersion = r.Str(kMaxNameBytes);
            v.playerName = r.Str(kMaxNameBytes);
            m = std::move(v);
            break;
        }
        case MsgType::Welcome: {
            Welcome v;
            v.playerId = r.U32();
            v.idleTimeoutMs = r.U32();
            v.serviceVersion = r.Str(kMaxNameBytes);
            m = std::move(v);
            break;
        }
        case MsgType::Refused:
            m = Refused{r.Str(1024)};
            break;
        case MsgType::ListRooms:
            m = ListRooms{};
            break;
        case MsgType::RoomList: {
            RoomList v;
            std::size_t n = r.U16();
            // Failing the reader also keeps the loop from running, as its condition tests r.ok().
            // If the count says 50 but only two entries arrived, the third read fails and the loop
            // ends there. The list grows only as entries are read, not by the claimed count.
            if (n > kMaxRoomsListed) r.Fail(DecodeError::TooLong);
            for (std::size_t i = 0; i < n && r.ok(); ++i) {
                RoomInfo ri;
                ri.name = r.Str(kMaxNameBytes);
                ri.players = r.U8();
                ri.maxPlayers = r.U8();
                ri.open = r.Bool();
                v.rooms.push_back(std::move(ri));
            }
            m = std::move(v);
            break;
        }
        case MsgType::CreateRoom: {
            CreateRoom v;
            v.name = r.Str(kMaxNameBytes);
            v.maxPlayers = r.U8();
            m = std::move(v);
            break;
        }
        case MsgType::JoinRoom:
            m = JoinRoom{r.Str(kMaxNameBytes)};
            break;
        case MsgType::JoinRandom:
            m = JoinRandom{};
            break;
        case MsgType::LeaveRoom:
            m = LeaveRoom{};
            break;
        case MsgType::CloseRoom:
            m = CloseRoom{};
            break;
        case MsgType::RoomJoined: {
            RoomJoined v;
            v.created = r.Bool();
            v.name = r.Str(kMaxNameBytes);
            v.maxPlayers = r.U8();
            v.open = r.Bool();
            v.masterId = r.U32();
            std::size_t n = r.U16();
            // Bounded in the same way as the room list: too high a count means no entry is read.
            if (n > kMaxMembersListed) r.Fail(DecodeError::TooLong);
            for (std::size_t i = 0; i < n && r.ok(); ++i) {
                Member mb;
                mb.id = r.U32();
                mb.name = r.Str(kMaxNameBytes);
                v.members.push_back(std::move(mb));
            }
            m = std::move(v);
            break;
        }
        case MsgType::JoinFailed: {
            JoinFailed v;
            std::uint8_t op = r.U8();
            std::uint8_t code = r.U8();
            // The bound is the highest enumerator, so one added after JoinRandom must replace it
            // here; the same goes for the last values named in the JoinError, LeaveReason and
            // CallTarget checks.
            if (op > static_cast<std::uint8_t>(RoomOp::JoinRandom)) r.Fail(DecodeError::BadValue);
            // Codes start at 1, so a zero is refused, unlike for op, where 0 is valid.
            if (code < 1 || code > static_cast<std::uint8_t>(JoinError::Unavailable))
                r.Fail(DecodeError::BadValue);
            v.op = static_cast<RoomOp>(op);
            v.code = static_cast<JoinError>(code);
            v.reason = r.Str(1024);
            m = std::move(v);
            break;
        }
        case MsgType::RoomLeft: {
            std::uint8_t why = r.U8();
            if (why > static_cast<std::uint8_t>(LeaveReason::Kicked)) r.Fail(DecodeError::BadValue);
            m = RoomLeft{static_cast<LeaveReason>(why)};
            break;
        }
        case MsgType::MemberJoined: {
            MemberJoined v;
            v.member.id = r.U32();
            v.member.name = r.Str(kMaxNameBytes);
            m = std::move(v);
            break;
        }
        case MsgType::MemberLeft: {
            MemberLeft v;
            v.id = r.U32();
            v.masterId = r.U32();
            m = v;
            break;
        }
        case MsgType::RoomState:
            m = RoomState{r.Bool()};
            break;
        case MsgType::Call: {
            Call v;
            std::uint8_t t = r.U8();
            if (t > static_cast<std::uint8_t>(CallTarget::All)) r.Fail(DecodeError::BadValue);
            v.target = static_cast<CallTarget>(t);
            v.name = r.Str(kMaxNameBytes);
            v.arg = r.Blob(kMaxPayloadBytes);
            m = std::move(v);
            break;
        }
        case MsgType::CallDelivered: {
            CallDelivered v;
            v.name = r.Str(kMaxNameBytes);
            v.arg = r.Blob(kMaxPayloadBytes);
            v.senderId = r.U32();
            m = std::move(v);
            break;
        }
        case MsgType::CreateObject:
            m = CreateObject{r.Str(kMaxNameBytes)};
            break;
        case MsgType::ObjectCreated: {
            ObjectCreated v;
            v.objectId = r.U32();
            v.name = r.Str(kMaxNameBytes + 8);
            v.ownerId = r.U32();
            m = std::move(v);
            break;
        }
        case MsgType::ObjectDestroyed:
            m = ObjectDestroyed{r.U32()};
            break;
        case MsgType::StreamFrame: {
            StreamFrame v;
            v.objectId = r.U32();
            v.seq = r.U32();
            v.data = r.Blob(kMaxPayloadBytes);
            m = std::move(v);
            break;
        }
        case MsgType::KeepAlive:
            m = KeepAlive{};
            break;
        case MsgType::StatusRequest:
            m = StatusRequest{};
            break;
        case MsgType::StatusReply: {
            // The JSON is bounded in size but neither parsed nor checked as text here.
            Bytes b = r.Blob(kMaxStatusBytes);
            m = StatusReply{std::string(b.begin(), b.end())};
            break;
        }
        case MsgType::Redirect: {
            Redirect v;
            v.host = r.Str(255);
            v.port = r.U16();
            // No server can be reached on port 0, so such a redirect is refused here rather than
            // at the connect.
            if (r.ok() && v.port == 0) r.Fail(DecodeError::BadValue);
            m = std::move(v);
            break;
        }
        default:
            r.Fail(DecodeError::UnknownType);
            break;
    }
    // Leftover bytes are an error, so a KeepAlive with a third byte is refused. It also means that
    // a field added to the end of a message breaks receivers that do not know it.
    if (r.ok() && !r.AtEnd()) r.Fail(DecodeError::Trailing);
    if (!r.ok()) {
        d.error = r.error();
        return d;
    }
    // m is set at this point: each case assigns it, and the default branch has already failed the
    // reader.
    d.message = std::move(m);
    return d;
}

// Like DisconnectText, it has no default case, so a compiler can point out an enumerator without a
// text; values outside the enum reach the last return.
std::string_view DecodeErrorText(DecodeError e) {
    switch (e) {
        case DecodeError::None:
            return "ok";
        case DecodeError::Empty:
            return "empty message";
        case DecodeError::Version:
            return "unsupported protocol version";
        case DecodeError::UnknownType:
            return "unknown message type";
        case DecodeError::Truncated:
            return "truncated message";
        case DecodeError::TooLong:
            return "field exceeds its limit";
        case DecodeError::Trailing:
            return "trailing bytes";
        case DecodeError::BadValue:
            return "value out of range";
        case DecodeError::BadText:
            return "text is not clean UTF-8 (invalid bytes or control characters)";
    }
    return "unknown error";
}

namespace {

// Each host has its own generator, so which of its datagrams are dropped depends on its seed and
// their order, not on traffic at other hosts.
struct LossState {
    double rate = 0;
    std::mt19937 rng;
};

// Guards the table and the generators in it, since hosts may be serviced from different threads.
// Hold it for each use of LossTable().
std::mutex gLossMutex;
// ENet hands the intercept hook only the host, so the state is found by the host's address. An
// entry stays until SetSimulatedLoss is called with a rate of zero or less; destroying the host
// does not remove it.
std::unordered_map<const ENetHost*, LossState>& LossTable() {
    static std::unordered_map<const ENetHost*, LossState> table;
    return table;
}

// ENet calls this for each datagram it receives, before parsing it. A dropped one looks like real
// network loss: reliable packets are sent again and unreliable ones are gone. Outgoing datagrams
// are untouched, so loss in both directions needs the hook on both hosts.
int ENET_CALLBACK DropSomeDatagrams(ENetHost* host, ENetEvent*) {
    std::lock_guard lock(gLossMutex);
    auto it = LossTable().find(host);
    // A host without an entry loses nothing.
    if (it == LossTable().end()) return 0;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Draws run from 0 up to 1, so a rate of 0.25 drops about one datagram in four: a draw of 0.1
    // is swallowed, one of 0.6 goes through.
    return u(it->second.rng) < it->second.rate ? 1 : 0;  // 1: swallowed, ENet never sees it
}

}  // namespace

// Call it from the thread that services the host: the lock covers the table, but ENet reads
// host->intercept without it.
void SetSimulatedLoss(ENetHost* host, double rate, std::uint32_t seed) {
    assert(host && "SetSimulatedLoss needs a live ENet host");
    std::lock_guard lock(gLossMutex);
    // Zero or a negative rate switches the loss off and removes the hook, so the host no longer
    // pays for a lookup per datagram.
    if (rate <= 0) {
        LossTable().erase(host);
        host->intercept = nullptr;
        return;
    }
    // Replaces an existing entry, so a second call restarts the random sequence from the seed even
    // when the rate is unchanged.
    LossTable()[host] = LossState{rate, std::mt19937(seed)};
    host->intercept = DropSomeDatagrams;
}

}  // namespace vel::race
