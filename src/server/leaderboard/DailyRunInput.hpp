// Checks of the daily run's fields: the UTC day and the replay sent as base64.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vel::leaderboard {

// "YYYY-MM-DD" of a real calendar day, or nullopt.
std::optional<std::chrono::sys_days> ParseDay(std::string_view text);
std::string FormatDay(std::chrono::sys_days day);

// Standard base64 with or without '=' padding. A space counts as '+', which a form
// decodes from an unescaped '+'. Nullopt for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace vel::leaderboard
