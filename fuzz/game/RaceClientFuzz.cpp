// libFuzzer target: the race client's handling of what the service sends, message after
// message, with the callbacks doing what the game's do (reading every span they get,
// leaving or closing the connection from inside a callback).
#include "platform/io/Log.hpp"
#include "platform/net/RaceClient.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace vel::net {

// Drives the client as Poll() would after the service accepted the connection, without a
// network: no socket is opened and nothing is sent.
struct RaceClientFuzzAccess {
    static void Handshaken(RaceClient& c) { c.state_ = RaceClient::State::Hello; }
    static void Receive(RaceClient& c, std::span<const std::uint8_t> packet) {
        race::Decoded d = race::Decode(packet);
        if (d.message) c.Handle(*d.message);
    }
};

}  // namespace vel::net

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

unsigned Touch(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::SetLevel(vel::log::Level::Off);
    return 0;
}

// Input: packets, each a little-endian u16 length and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vel::net;
    RaceClient client;
    volatile unsigned seen = 0;
    auto& cb = client.callbacks();
    cb.onRoomJoined = [&] {
        Check(client.InRoom());
        for (const RacePlayer& p : client.Players()) seen = seen + static_cast<unsigned>(p.name.size());
        (void)client.SendCall(RaceCallTarget::Others, "Hello");
    };
    cb.onRoomListUpdated = [&] {
        for (const RaceRoomInfo& r : client.Rooms()) seen = seen + static_cast<unsigned>(r.name.size());
    };
    cb.onOtherPlayerJoined = [&](const RacePlayer& p) { seen = seen + static_cast<unsigned>(p.name.size()); };
    cb.onRemoteCall = [&](const std::string& name, std::span<const std::uint8_t> arg,
                          const RacePlayer& sender) {
        seen = seen + Touch(arg) + static_cast<unsigned>(sender.name.size());
        // The game leaves the room or the service from inside a call.
        if (name == "Leave") (void)client.LeaveRoom();
        if (name == "Quit") client.Disconnect();
    };
    cb.onObjectCreated = [&](const RaceObject& o) { Check(client.FindObject(o.id) != nullptr); };
    cb.onStreamFrame = [&](const RaceObject& o, std::span<const std::uint8_t> frame) {
        Check(o.ownerId != client.LocalId());
        seen = seen + Touch(frame);
    };
    cb.onMasterChanged = [&] { seen = seen + client.MasterId(); };

    RaceClientFuzzAccess::Handshaken(client);
    while (size >= 2) {
        const std::size_t length = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
        RaceClientFuzzAccess::Receive(client, {data + 2, length});
        if (!client.InRoom()) Check(client.RoomPlayerCount() == 0);
        data += 2 + length;
        size -= 2 + length;
    }
    return 0;
}
