// FlashGuard: every blinking or flashing thing on screen asks here before it lights up,
// so nothing flashes more than three times a second, whatever the level of effects.
#pragma once

#include "platform/io/JsonFwd.hpp"

#include <string>

namespace vel::FlashGuard {

// At most this many times within any one second (unscaled game time).
inline constexpr int kMaxPerSecond = 3;

// The effect `name` wants to light up (or toggle) now. True when it may; false when it
// has lit up kMaxPerSecond times in the last second, and then it must stay as it is.
[[nodiscard]] bool Allow(const std::string& name);
// Per effect: how often it lit up and the most within one second ({"name": {"toggles":
// n, "maxPerSecond": m}}).
[[nodiscard]] vel::Json Dump();
// Forgets every record (a fresh game).
void Reset();

}  // namespace vel::FlashGuard
