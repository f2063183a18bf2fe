// Test harness: an in-process race service and recording clients, pumped on one thread.
#pragma once

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RaceClient.hpp"
#include "server/race/RaceService.hpp"

namespace vel::race::testing {

using Clock = std::chrono::steady_clock;

// A client that records what its callbacks saw.
struct Player {
    // Owns copies of the name and argument, so a test can inspect them long after the callback has
    // returned.
    struct CallSeen {
        std::string name;
        std::string arg;
        std::uint32_t sender;
    };
    struct FrameSeen {
        std::uint32_t object;
        Bytes data;
    };

    // The callbacks capture this, so a Player must stay where it was built: after a copy or move
    // they would still write to the old object.
    explicit Player(std::string name) : name(std::move(name)) {
        auto& cb = client.callbacks();
        cb.onConnected = [this] { events.push_back("connected"); };
        cb.onDisconnected = [this](const std::string& r) { events.push_back("disconnected:" + r); };
        cb.onRoomCreated = [this] { events.push_back("created"); };
        cb.onRoomJoined = [this] { events.push_back("joined"); };
        cb.onRoomLeft = [this] { events.push_back("left"); };
        cb.onCreateRoomFailed = [this](const std::string& r) {
            events.push_back("createFailed:" + r);
        };
        cb.onJoinRoomFailed = [this](const std::string& r) { events.push_back("joinFailed:" + r); };
        cb.onJoinRandomFailed = [this](const std::string& r) {
            events.push_back("randomFailed:" + r);
        };
        cb.onOtherPlayerDisconnected = [this](const net::RacePlayer& p) {
            events.push_back("otherLeft:" + p.name);
        };
        cb.onMasterChanged = [this] { events.push_back("master"); };
        cb.onRemoteCall = [this](const std::string& n, std::span<const std::uint8_t> a,
                                 const net::RacePlayer& s) {
            calls.push_back({n, std::string(a.begin(), a.end()), s.id});
        };
        // The list only grows. A destroyed object stays in it and adds an event instead, so use
        // the client's FindObject to see what still exists.
        cb.onObjectCreated = [this](const net::RaceObject& o) { objects.push_back(o); };
        cb.onObjectDestroyed = [this](const net::RaceObject& o) {
            events.push_back("destroyed:" + o.name);
        };
        cb.onStreamFrame = [this](const net::RaceObject& o, std::span<const std::uint8_t> f) {
            frames.push_back({o.id, Bytes(f.begin(), f.end())});
        };
    }

    bool Has(const std::string& e) const {
        for (const auto& x : events)
            if (x == e) return true;
        return false;
    }
    // Relies on Find returning an empty string for no match, which works because no recorded event
    // is empty.
    bool HasPrefix(const std::string& p) const { return !Find(p).empty(); }
    std::string Find(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the start of the event. The oldest
        // match wins, so tests clear the events before they wait for a repeat.
        for (const auto& x : events)
            if (x.rfind(prefix, 0) == 0) return x;
        return {};
    }
    int CallCount(const std::string& n) const {
        int c = 0;
        // The comparison counts as 0 or 1.
        for (const auto& x : calls) c += x.name == n;
        return c;
    }

    std::string name;
    net::RaceClient client;
    std::vector<std::string> events;
    std::vector<CallSeen> calls;
    std::vector<net::RaceObject> objects;
    std::vector<FrameSeen> frames;
};

// A bare ENet peer that speaks whatever bytes a test gives it.
struct RawPeer {
    // A null address makes a client host that accepts no connections, with room for one peer. The
    // destructor frees it, so a RawPeer must not be copied.
    RawPeer() { host = enet_host_create(nullptr, 1, kChannelCount, 0, 0); }
    ~RawPeer() {
        if (host) enet_host_destroy(host);
    }
    void Connect(std::uint16_t port) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        // Only starts the handshake; connected turns true in a later Poll, once the service has
        // answered.
        peer = enet_host_connect(host, &a, kChannelCount, 0);
    }
    void Send(const Bytes& b, std::uint8_t channel = kChannelControl,
              std::uint32_t flags = ENET_PACKET_FLAG_RELIABLE) {
        ENetPacket* p = enet_packet_create(b.data(), b.size(), flags);
        // ENet takes over the packet when sending succeeds. On failure it still belongs to the
        // caller and has to be destroyed here.
        if (enet_peer_send(peer, channel, p) != 0) enet_packet_destroy(p);
    }
    void Poll() {
        ENetEvent ev{};
        // A timeout of 0 never blocks, and the loop goes on until no event is left.
        while (host && enet_host_service(host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                // The number that the other side passed along with its disconnect.
                code = ev.data;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                // The decoder reads straight from the packet, so the packet is destroyed only
                // afterwards. Bytes that do not decode are left out of the record.
                Decoded d = Decode({ev.packet->data, ev.packet->dataLength});
                if (d.message) received.push_back(*d.message);
                enet_packet_destroy(ev.packet);
            }
        }
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool disconnected = false;
    std::uint32_t code = 0;
    std::vector<Message> received;
};

// One service on an ephemeral loopback port.
struct Harness {
    explicit Harness(std::function<void(RaceServiceConfig&)> tweak = {}) {
        config.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so tests can run side by side; the service's
        // port() tells which one it got.
        config.port = 0;
        config.logLevel = "warn";
        // Runs after the defaults, so a test can override each of them, and before the service is
        // built from the settings.
        if (tweak) tweak(config);
        service = std::make_unique<RaceService>(config);
        auto err = service->Start();
        // Kept for the test to check, because the ASSERT macros cannot be used in a constructor.
        // An empty text means that the service started.
        startError = err.value_or("");
    }

    // Only the pointer is kept, so the player has to live as long as the harness is pumped.
    void Add(Player& p) { players.push_back(&p); }
    void Add(RawPeer& p) { raws.push_back(&p); }

    void Step() {
        // The service goes first, so whatever a client sends during this step is handled in the
        // next one at the earliest.
        service->Poll(1);
        for (auto* p : players) p->client.Poll();
        for (auto* r : raws) r->Poll();
    }
    // Steps before it checks, so a condition that already holds still costs one Step. Returns
    // false when the time runs out.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < until) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void PumpFor(int ms) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) Step();
    }
    // Adds the player to the pumped list, so call it once for each player. The name and timeout in
    // o are overwritten; other options, such as the game version, are kept.
    bool Connect(Player& p, net::RaceClientOptions o = {}) {
        Add(p);
        o.playerName = p.name;
        // Shorter than the 3000 ms of PumpUntil, so the client gives up before the wait does.
        o.connectTimeoutMs = 2000;
        if (!p.client.Connect("127.0.0.1", service->port(), o)) return false;
        // True means that the attempt was decided, not that it succeeded: a refusal ends the wait
        // too.
        return PumpUntil([&] { return p.client.IsConnected() || p.HasPrefix("disconnected"); });
    }

    RaceServiceConfig config;
    std::unique_ptr<RaceService> service;
    std::string startError;
    std::vector<Player*> players;
    std::vector<RawPeer*> raws;
};

// Inline because several test files may include this header.
inline Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace vel::race::testing
