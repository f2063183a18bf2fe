// The status query: connect, send StatusRequest, wait for StatusReply.
#include "server/race/RaceStatusQuery.hpp"

#include <enet/enet.h>

#include <chrono>

#include "platform/net/RaceProtocol.hpp"

namespace vel::race {

// Opens a short-lived ENet client with a single peer, sends one StatusRequest once the connection
// stands, and polls until a StatusReply, a Refused, a disconnect or the deadline ends the wait.
// The JSON text travels back through the return value and failures through error. The client host
// lives only for this call, and everything runs on the caller's thread, which blocks meanwhile.
std::optional<std::string> QueryStatus(const std::string& host, std::uint16_t port,
                                       std::uint32_t timeoutMs, std::string& error) {
    static const bool enetReady = enet_initialize() == 0;
    if (!enetReady) {
        error = "ENet could not be initialised";
        return std::nullopt;
    }
    ENetAddress addr{};
    if (enet_address_set_host(&addr, host.c_str()) != 0) {
        error = "cannot resolve " + host;
        return std::nullopt;
    }
    addr.port = port;
    ENetHost* client = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!client) {
        error = "cannot open a UDP socket";
        return std::nullopt;
    }
    ENetPeer* peer = enet_host_connect(client, &addr, kChannelCount, 0);
    std::optional<std::string> result;
    // Set up front as the timeout text, and replaced only by a more exact reason. It stays filled
    // on success too, so callers must go by the returned optional.
    error = "no answer from " + host + ":" + std::to_string(port);
    if (peer) {
        enet_peer_timeout(peer, 0, timeoutMs, timeoutMs);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            ENetEvent ev{};
            // Waiting in slices of 10 ms lets the loop check the deadline even when no traffic
            // arrives.
            if (enet_host_service(client, &ev, 10) <= 0) continue;
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    Bytes req = Encode(StatusRequest{});
                    ENetPacket* p =
                        enet_packet_create(req.data(), req.size(), ENET_PACKET_FLAG_RELIABLE);
                    // ENet takes ownership of the packet only when the send succeeds; otherwise it
                    // must be freed here.
                    if (enet_peer_send(peer, kChannelControl, p) != 0) enet_packet_destroy(p);
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    Decoded d = Decode({ev.packet->data, ev.packet->dataLength});
                    if (d.message) {
                        if (auto* reply = std::get_if<StatusReply>(&*d.message)) {
                            result = reply->json;
                            done = true;
                        } else if (auto* refused = std::get_if<Refused>(&*d.message)) {
                            error = "refused: " + refused->reason;
                            done = true;
                        }
                    }
                    enet_packet_destroy(ev.packet);
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    error = "disconnected: " + std::string(DisconnectText(ev.data));
                    done = true;
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        // Sends the notice at once without waiting for an acknowledgement, because the host is
        // destroyed right after. On a peer that is already disconnected it does nothing.
        enet_peer_disconnect_now(peer, 0);
    }
    enet_host_destroy(client);
    return result;
}

}  // namespace vel::race
