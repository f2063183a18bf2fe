// The wire format: every message survives a round trip; damaged input is refused cleanly.
#include <gtest/gtest.h>

#include "platform/net/RaceProtocol.hpp"

using namespace vel::race;

namespace {
Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
}  // namespace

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
        Redirect{"node-b.example", 7801},
    };
    ASSERT_EQ(all.size(), std::variant_size_v<Message>);
    for (const auto& m : all) {
        Bytes wire = Encode(m);
        Decoded d = Decode(wire);
        ASSERT_TRUE(d.message) << static_cast<int>(TypeOf(m)) << " " << DecodeErrorText(d.error);
        EXPECT_EQ(Encode(*d.message), wire);
        for (std::size_t cut = 0; cut < wire.size(); ++cut)
            EXPECT_FALSE(Decode({wire.data(), cut}).message) << static_cast<int>(TypeOf(m));
        wire.push_back(0);
        EXPECT_EQ(Decode(wire).error, DecodeError::Trailing);
    }
}

TEST(RaceProtocol, BadHeadersAndValuesAreNamed) {
    struct Case {
        Bytes wire;
        DecodeError error;
    };
    const auto T = [](MsgType t) { return static_cast<std::uint8_t>(t); };
    std::vector<Case> cases = {
        {{}, DecodeError::Empty},
        {{kProtocolVersion + 1, T(MsgType::Hello)}, DecodeError::Version},
        {{kProtocolVersion}, DecodeError::Truncated},
        {{kProtocolVersion, 0}, DecodeError::UnknownType},
        {{kProtocolVersion, 200}, DecodeError::UnknownType},
        {{kProtocolVersion, T(MsgType::JoinRoom), 65, 0}, DecodeError::TooLong},  // 65-byte name
        {{kProtocolVersion, T(MsgType::RoomState), 2}, DecodeError::BadValue},
        {{kProtocolVersion, T(MsgType::Call), 3, 0, 0, 0, 0, 0, 0}, DecodeError::BadValue},
        {{kProtocolVersion, T(MsgType::StreamFrame), 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0},
         DecodeError::TooLong},  // 65537-byte frame
        {{kProtocolVersion, T(MsgType::RoomList), 0xff, 0xff}, DecodeError::TooLong},
        {{kProtocolVersion, T(MsgType::Redirect), 0, 0, 0, 0}, DecodeError::BadValue},  // port 0
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.wire).error, c.error) << c.wire.size();
    EXPECT_EQ(Decode(Bytes{kProtocolVersion + 1, 1}).version, kProtocolVersion + 1);
    EXPECT_FALSE(FitsWire(StreamFrame{1, 1, Bytes(kMaxPayloadBytes + 1)}));
    EXPECT_FALSE(FitsWire(JoinRoom{std::string(kMaxNameBytes + 1, 'x')}));
}

TEST(RaceProtocol, TextFieldsMustBeCleanUtf8) {
    struct Case {
        std::string text;
        bool clean;
    };
    const std::vector<Case> cases = {
        {"Room 7", true},
        {"", true},
        {"Пётр", true},
        {"東京", true},
        {"\xF0\x9F\x8F\x83 run", true},   // U+1F3C3
        {"\xEF\xBF\xBD", true},           // U+FFFD itself is fine
        {"\xFF\xFERoom", false},          // bytes that never start a character
        {"Ro\x80m", false},               // a lone continuation byte
        {"\xC3", false},                  // cut inside a character
        {"\xE6\x9D", false},              // cut inside a character
        {"\xC0\xAF", false},              // overlong "/"
        {"\xE0\x80\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},          // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},      // past U+10FFFF
        {std::string("A\0B", 3), false},  // NUL
        {"line\nbreak", false},           // C0 control
        {"tab\t", false},                 // C0 control
        {"del\x7F", false},               // DEL
        {"\xC2\x85next", false},          // C1 control (NEL)
        {"\xC2\xA0nbsp", true},           // U+00A0 is a letter-like space, not a control
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCleanText(c.text), c.clean) << c.text;
        // Every text field of the wire is checked as it is decoded, on both sides.
        Bytes wire = {kProtocolVersion, static_cast<std::uint8_t>(MsgType::CreateRoom),
                      static_cast<std::uint8_t>(c.text.size()), 0};
        wire.insert(wire.end(), c.text.begin(), c.text.end());
        wire.push_back(2);
        const Decoded d = Decode(wire);
        EXPECT_EQ(d.error, c.clean ? DecodeError::None : DecodeError::BadText) << c.text;
        EXPECT_EQ(FitsWire(CreateRoom{c.text, 2}), c.clean) << c.text;
    }
    // Names inside lists and the service's texts are checked too.
    Bytes hello = Encode(Hello{"v1.0", "Ann"});
    hello.back() = 0x01;  // "An\x01"
    EXPECT_EQ(Decode(hello).error, DecodeError::BadText);
    Bytes list = Encode(RoomList{{{"A", 1, 2, true}, {"Bc", 1, 2, true}}});
    list[list.size() - 4] = 0xC0;  // "Bc" ends in a lead byte with nothing after it
    EXPECT_EQ(Decode(list).error, DecodeError::BadText);
}
