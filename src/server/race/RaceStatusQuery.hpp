// Asks a running race service for its status (rooms and peers) over the race protocol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vel::race {

// Returns the service's JSON status text, or nothing with `error` set. Waits at most
// `timeoutMs`.
std::optional<std::string> QueryStatus(const std::string& host, std::uint16_t port,
                                       std::uint32_t timeoutMs, std::string& error);

}  // namespace vel::race
