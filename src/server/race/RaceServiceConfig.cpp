// Loading and checking the race service settings.
#include "server/race/RaceServiceConfig.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "platform/net/RaceProtocol.hpp"

namespace vel::race {

// Fills the service settings from a TOML file and checks their ranges. LoadConfigFile writes over
// an existing RaceServiceConfig, so keys absent from the file keep the value already there, while
// ValidateConfig judges the struct as a whole and changes nothing. Both return the first problem
// as text, or nothing on success, and both split addresses with ParseHostPort. The two Effective
// methods resolve a 0 into its real default on each call and leave the stored 0 alone.
std::size_t RaceServiceConfig::EffectiveMaxMessageBytes() const {
    return maxMessageBytes == 0 ? kMaxClientMessageBytes : maxMessageBytes;
}

// hardware_concurrency may return 0 when the core count is unknown, so the floor of 1 keeps at
// least one event loop.
std::size_t RaceServiceConfig::EffectiveThreads() const {
    return threads != 0 ? threads : std::max(1U, std::thread::hardware_concurrency());
}

namespace {

// An absent key is no error and leaves out untouched. Integers are range-checked before the cast,
// so 4294967296 for a 32-bit timeout is refused instead of becoming 0.
template <class T>
std::optional<std::string> ReadNumber(const toml::table& t, const char* key, T& out,
                                      const std::string& file) {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (auto v = n->value<double>()) {
            out = static_cast<T>(*v);
            return std::nullopt;
        }
    } else {
        if (auto v = n->value<std::int64_t>()) {
            // The sign is tested first because -1 cast to unsigned 64 bits is the largest value
            // there is, which a 64-bit size_t field would accept.
            if (*v < 0 || static_cast<std::uint64_t>(*v) > std::numeric_limits<T>::max())
                return file + ": " + key + " is out of range";
            out = static_cast<T>(*v);
            return std::nullopt;
        }
    }
    return file + ": " + key + " must be a number";
}

}  // namespace

// A syntax error returns before c is touched, but a bad value found later leaves the keys read
// before it applied, so c is not to be used after an error text.
std::optional<std::string> LoadConfigFile(const std::string& path, RaceServiceConfig& c) {
    toml::table t;
    try {
        t = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        return path + ": " + std::string(e.description()) + " at line " +
               std::to_string(e.source().begin.line);
    }
    if (const toml::node* n = t.get("listen")) {
        auto s = n->value<std::string>();
        if (!s || !ParseHostPort(*s, c.host, c.port))
            return path + ": listen must be \"HOST:PORT\"";
    }
    if (const toml::node* n = t.get("game_version")) {
        auto s = n->value<std::string>();
        if (!s) return path + ": game_version must be a text";
        c.gameVersion = *s;
    }
    for (auto [key, field] : {std::pair<const char*, std::string*>{"redis", &c.redis},
                              {"redis_prefix", &c.redisPrefix},
                              {"public_host", &c.publicHost},
                              {"node_id", &c.nodeId}}) {
        if (const toml::node* n = t.get(key)) {
            auto s = n->value<std::string>();
            if (!s) return path + ": " + key + " must be a text";
            *field = *s;
        }
    }
    if (const toml::node* n = t.get("log_level")) {
        auto s = n->value<std::string>();
        if (!s) return path + ": log_level must be a text";
        c.logLevel = *s;
    }
    std::optional<std::string> err;
    auto read = [&](const char* key, auto& field) {
        if (!err) err = ReadNumber(t, key, field, path);
    };
    read("max_peers", c.maxPeers);
    read("max_peers_per_address", c.maxPeersPerAddress);
    read("max_rooms", c.maxRooms);
    read("max_message_bytes", c.maxMessageBytes);
    read("bytes_per_second", c.bytesPerSecond);
    read("byte_burst", c.byteBurst);
    read("messages_per_second", c.messagesPerSecond);
    read("message_burst", c.messageBurst);
    read("max_outbound_bytes", c.maxOutboundBytes);
    read("stream_backlog_bytes", c.streamBacklogBytes);
    read("handshake_timeout_ms", c.handshakeTimeoutMs);
    read("idle_timeout_ms", c.idleTimeoutMs);
    read("peer_timeout_ms", c.peerTimeoutMs);
    read("loss_rate", c.lossRate);
    read("loss_seed", c.lossSeed);
    read("threads", c.threads);
    read("node_ttl_ms", c.nodeTtlMs);
    return err;
}

std::optional<std::string> ValidateConfig(const RaceServiceConfig& c) {
    // ENet's peer ids are 12 bits wide with the top value reserved, which limits one host to 4095
    // peers.
    if (c.maxPeers == 0 || c.maxPeers > 4095) return "max_peers must be 1..4095";
    if (c.maxPeersPerAddress == 0) return "max_peers_per_address must be at least 1";
    if (c.maxRoomPlayers < 1 || c.maxRoomPlayers > kMaxMembersListed)
        return "max room players out of range";
    if (c.maxMessageBytes != 0 && c.maxMessageBytes < 64) return "max_message_bytes too small";
    if (c.bytesPerSecond <= 0 || c.byteBurst <= 0 || c.messagesPerSecond <= 0 ||
        c.messageBurst <= 0)
        return "rate budgets must be positive";
    if (c.handshakeTimeoutMs == 0 || c.idleTimeoutMs == 0 || c.peerTimeoutMs == 0)
        return "timeouts must be positive";
    if (c.lossRate < 0 || c.lossRate >= 1) return "loss_rate must be in [0, 1)";
    if (c.gameVersion.empty() || c.gameVersion.size() > kMaxNameBytes)
        return "game_version must be 1..64 characters";
    if (c.threads > 256) return "threads must be 0..256";
    // The last loop listens on port + threads - 1: port 65530 with 6 loops ends at 65535 and
    // passes, with 7 it is refused. Port 0 is exempt because the system picks the port.
    if (c.port != 0 && c.port + c.EffectiveThreads() - 1 > 65535)
        return "the loops' ports (port + thread) run past 65535";
    if (!c.redis.empty()) {
        std::string host;
        std::uint16_t port = 0;
        if (!ParseHostPort(c.redis, host, port)) return "redis must be \"HOST:PORT\"";
        // RedisNode renews its key every third of this time, so 300 already means a beat every 100
        // ms.
        if (c.nodeTtlMs < 300) return "node_ttl_ms must be at least 300";
        if (c.redisPrefix.empty()) return "redis_prefix must not be empty";
        // Players on other nodes are sent to this address, so a wildcard listen address cannot
        // stand in for it.
        const std::string& pub = c.publicHost.empty() ? c.host : c.publicHost;
        if (pub == "0.0.0.0" || pub == "::" || pub.empty())
            return "public_host must be set when listening on every address with redis";
        if (pub.size() > 255 || !IsCleanText(pub)) return "public_host is not a host name";
        if (c.nodeId.size() > 40 || !IsCleanText(c.nodeId))
            return "node_id must be 0..40 characters";
    }
    return std::nullopt;
}

bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
    // Splitting at the last colon keeps those of an IPv6 host: "::1:7790" gives "::1" and 7790.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    unsigned v = 0;
    const char* b = text.data() + colon + 1;
    const char* e = text.data() + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // Trailing characters as in "80x" stop the parse early and are refused, as is 70000. The
    // outputs are written only after this check, so a failure leaves them unchanged.
    if (ec != std::errc() || p != e || v > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace vel::race
