// libFuzzer target: the race service's handling of what peers send. Three peers speak the
// fuzzed bytes to a real service over loopback; whatever they say, every reply must decode and
// the status must still come out as JSON.
//
// Input: a sequence of [u8 head][u16 length][length bytes]; head bits 0-1 pick the peer,
// bit 2 the channel (stream or control), bit 3 an unreliable send, bit 4 skips the automatic
// Hello a peer sends when it (re)connects.
#include <enet/enet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/io/Log.hpp"
#include "platform/net/RaceProtocol.hpp"
#include "server/race/RaceService.hpp"

namespace {

using namespace vel::race;

struct FuzzPeer {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
};

struct World {
    std::unique_ptr<RaceService> service;
    std::array<FuzzPeer, 3> peers;

    World() {
        vel::log::SetLevel(vel::log::Level::Off);
        RaceServiceConfig config;
        config.host = "127.0.0.1";
        config.port = 0;
        config.logLevel = "off";
        // Budgets wide enough that the fuzzer reaches the handling, not only the rate limit.
        config.messagesPerSecond = 1e6;
        config.messageBurst = 1e6;
        config.bytesPerSecond = 1e9;
        config.byteBurst = 1e9;
        service = std::make_unique<RaceService>(config);
        if (service->Start()) std::abort();
        for (auto& p : peers) p.host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    }

    void Pump(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            service->Poll(0);
            for (auto& p : peers) {
                ENetEvent ev{};
                while (enet_host_service(p.host, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) p.connected = true;
                    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                        p.connected = false;
                        p.peer = nullptr;
                    }
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        Decoded d = Decode({ev.packet->data, ev.packet->dataLength});
                        // What the service sends must always decode.
                        if (!d.message) std::abort();
                        enet_packet_destroy(ev.packet);
                    }
                }
            }
        }
    }

    void Send(FuzzPeer& p, const Bytes& b, std::uint8_t channel, std::uint32_t flags) {
        ENetPacket* packet = enet_packet_create(b.data(), b.size(), flags);
        if (enet_peer_send(p.peer, channel, packet) != 0) enet_packet_destroy(packet);
    }

    bool Ensure(std::size_t index, bool hello) {
        FuzzPeer& p = peers[index];
        if (p.peer && p.connected) return true;
        if (p.peer) enet_peer_reset(p.peer);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = service->port();
        p.connected = false;
        p.peer = enet_host_connect(p.host, &a, kChannelCount, 0);
        if (!p.peer) return false;
        for (int i = 0; i < 200 && !p.connected; ++i) Pump(1);
        if (!p.connected) return false;
        if (hello)
            Send(p, Encode(Hello{"v1.0", "P" + std::to_string(index)}), kChannelControl,
                 ENET_PACKET_FLAG_RELIABLE);
        return true;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        const std::uint8_t head = data[pos];
        const std::size_t len =
            std::min<std::size_t>(data[pos + 1] | (data[pos + 2] << 8), size - pos - 3);
        Bytes message(data + pos + 3, data + pos + 3 + len);
        pos += 3 + len;
        const std::size_t index = (head & 3) % w.peers.size();
        if (!w.Ensure(index, (head & 0x10) == 0)) continue;
        const std::uint8_t channel = (head & 4) ? kChannelStream : kChannelControl;
        const std::uint32_t flags =
            (head & 8) ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE;
        w.Send(w.peers[index], message, channel, flags);
        w.Pump(2);
    }
    w.Pump(4);
    // The operator's view never fails, whatever the peers said.
    const auto status = nlohmann::json::parse(w.service->StatusJson(), nullptr, false);
    if (status.is_discarded() || !status.contains("rooms")) std::abort();
    return 0;
}
