// Checks and cleaning of the fields players send: names, addresses, numbers, countries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel::leaderboard {

// Replaces line breaks, ';' and other control characters by spaces (they would split the
// ';'-separated lines the game reads), trims, and cuts to `maxCodePoints`. Returns
// nullopt for text that is not valid UTF-8.
std::optional<std::string> CleanText(std::string_view text, std::size_t maxCodePoints);

// A decimal integer of digits only, 0 ≤ value < ceiling.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t ceiling);

// Device ids are opaque platform tokens: 1–128 characters of letters, digits and "-_.:".
bool IsValidDevice(std::string_view device);

// Two letters (returned upper-case), or "Null" for an empty or "Null" value.
std::optional<std::string> NormalizeCountry(std::string_view country);

// The avatar address as stored: an http(s) address, cleaned and length-limited, or "Null".
std::string NormalizeAvatar(std::string_view avatar, std::size_t maxLength);

// Escapes text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace vel::leaderboard
