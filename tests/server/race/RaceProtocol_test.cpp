// The wire format: every message survives a round trip; damaged input is refused cleanly.
#include <gtest/gtest.h>

#include "platform/net/RaceProtocol.hpp"

using namespace vel::race;

namespace {
// Takes the characters without the terminator, so B("Bob") is three bytes.
Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
}  // namespace

// Round trips are compared as bytes: each sample is encoded, decoded and encoded again, and both
// encodings must match, so no message type is compared directly.
TEST(RaceProtocol, EveryMessageRoundTripsAndRefusesEveryTruncation) {
    std::vector<Message> all = {
        Hello{"v1.0", "Ann"},
        Welcome{7, 30000, "v1.0"},
        Refused{"no"},
        ListRooms{},
        RoomList{{{"A", 1, 2, true}, {"B", 2, 2, false}}},
        CreateRoom{"", 2},
        JoinRoom{"Alpha"},
        JoinRandom{},
        LeaveRoom{},
        CloseRoom{},
        RoomJoined{true, "Alpha", 2, true, 7, {{7, "Ann"}, {8, "Bob"}}},
        JoinFailed{RoomOp::JoinRandom, JoinError::NoOpenRoom, "No open room"},
        RoomLeft{LeaveReason::Kicked},
        MemberJoined{{8, "Bob"}},
        MemberLeft{7, 8},
        RoomState{false},
        Call{CallTarget::Master, "AskJoinRoom", B("Bob")},
        CallDelivered{"SendJoinRoom", B("Ann;Bob"), 7},
        CreateObject{"PreSyncServer"},
        ObjectCreated{3, "PreSyncServer(Clone)", 7},
        ObjectDestroyed{3},
        StreamFrame{3, 99, Bytes(5000, 0xab)},
        KeepAlive{},
        StatusRequest{},
        StatusReply{"{\"peers\":1}"},
    };
    // Fails as soon as the variant gains a type with no sample above. Only the count is compared,
    // so list one sample per type and no type twice.
    ASSERT_EQ(all.size(), std::variant_size_v<Message>);
    for (const auto& m : all) {
        Bytes wire = Encode(m);
        Decoded d = Decode(wire);
        // Has to stop the test here, since the next line dereferences the decoded message.
        ASSERT_TRUE(d.message) << static_cast<int>(TypeOf(m)) << " " << DecodeErrorText(d.error);
        EXPECT_EQ(Encode(*d.message), wire);
        // Cuts run from 0 to size - 1, so the empty buffer and each proper prefix are refused; a
        // missing tail may not pass for an empty field.
        for (std::size_t cut = 0; cut < wire.size(); ++cut)
            EXPECT_FALSE(Decode({wire.data(), cut}).message) << static_cast<int>(TypeOf(m));
        // Goes last because it changes the buffer that the checks above compare with and cut.
        wire.push_back(0);
        EXPECT_EQ(Decode(wire).error, DecodeError::Trailing);
    }
}

TEST(RaceProtocol, BadHeadersAndValuesAreNamed) {
    struct Case {
        Bytes wire;
        DecodeError error;
    };
    // Gives the byte that follows the version byte on the wire.
    const auto T = [](MsgType t) { return static_cast<std::uint8_t>(t); };
    // Lengths are little-endian: 65, 0 is 65, and 1, 0, 1, 0 is 1 + 65536 = 65537. The oversized
    // cases carry no content bytes, yet expect TooLong and not Truncated, so a length must be
    // checked against its limit before the bytes behind it are looked for.
    std::vector<Case> cases = {
        {{}, DecodeError::Empty},
        {{2, T(MsgType::Hello)}, DecodeError::Version},
        {{kProtocolVersion}, DecodeError::Truncated},
        {{kProtocolVersion, 0}, DecodeError::UnknownType},
        {{kProtocolVersion, 200}, DecodeError::UnknownType},
        {{kProtocolVersion, T(MsgType::JoinRoom), 65, 0}, DecodeError::TooLong},  // 65-byte name
        {{kProtocolVersion, T(MsgType::RoomState), 2}, DecodeError::BadValue},
        {{kProtocolVersion, T(MsgType::Call), 3, 0, 0, 0, 0, 0, 0}, DecodeError::BadValue},
        {{kProtocolVersion, T(MsgType::StreamFrame), 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0},
         DecodeError::TooLong},  // 65537-byte frame
        {{kProtocolVersion, T(MsgType::RoomList), 0xff, 0xff}, DecodeError::TooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.wire).error, c.error) << c.wire.size();
    // The foreign version stays readable in the result although the message is refused.
    EXPECT_EQ(Decode(Bytes{2, 1}).version, 2);
    // The sender's side of the same limits: one byte over is refused before encoding.
    EXPECT_FALSE(FitsWire(StreamFrame{1, 1, Bytes(kMaxPayloadBytes + 1)}));
    EXPECT_FALSE(FitsWire(JoinRoom{std::string(kMaxNameBytes + 1, 'x')}));
}
