// Settings of the velmora-race service: defaults, TOML file loading and validation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vel::race {

struct RaceServiceConfig {
    std::string host = "0.0.0.0";
    std::uint16_t port = 7790;
    std::string gameVersion = "v1.0";  // clients on another version are refused
    std::size_t maxPeers = 4000;
    std::size_t maxPeersPerAddress = 16;
    std::size_t maxRooms = 10000;
    std::uint8_t maxRoomPlayers = 2;
    // Largest message accepted from a client; a bigger one disconnects its sender.
    std::size_t maxMessageBytes = 0;  // 0: the wire maximum (a 64 KB frame plus header)
    // Per-peer inbound budget: bytes and messages per second, with bursts.
    double bytesPerSecond = 256 * 1024;
    double byteBurst = 512 * 1024;
    double messagesPerSecond = 120;
    double messageBurst = 240;
    // Reliable data queued towards one peer before it counts as not reading.
    std::size_t maxOutboundBytes = std::size_t{1024} * 1024;
    // Stream data queued towards one peer before newer frames replace waiting ones.
    std::size_t streamBacklogBytes = std::size_t{96} * 1024;
    std::uint32_t handshakeTimeoutMs = 5000;
    std::uint32_t idleTimeoutMs = 30000;
    std::uint32_t peerTimeoutMs = 10000;  // ENet's dead-link detection
    double lossRate = 0.0;                // simulated datagram loss (tests only)
    std::uint32_t lossSeed = 1;
    std::string logLevel = "info";
    // Event loops, each its own ENet host on port + i; 0: one per core.
    std::size_t threads = 0;
    // The room directory shared by many nodes: Redis "HOST:PORT"; empty: this node alone.
    std::string redis;
    std::string redisPrefix = "velmora:race:";
    std::string publicHost;          // where players reach this node (default: the listen host)
    std::string nodeId;              // default: public host, port and a random tag
    std::uint32_t nodeTtlMs = 3000;  // a node silent this long leaves the directory

    std::size_t EffectiveThreads() const;
    std::size_t EffectiveMaxMessageBytes() const;
};

// Reads a TOML file over `config`; returns an error text (with the file name) or nothing.
std::optional<std::string> LoadConfigFile(const std::string& path, RaceServiceConfig& config);
// Checks ranges; returns an error text or nothing.
std::optional<std::string> ValidateConfig(const RaceServiceConfig& config);
// "HOST:PORT" into host and port; false on a malformed text.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace vel::race
