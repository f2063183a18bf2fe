// Logging with an area tag on every line; the player never sees these lines.
#pragma once

#include <fmt/core.h>

#include <string>
#include <string_view>

namespace vel::log {

enum class Level { Debug, Info, Warn, Error, Off };

// Sets the threshold and, when `file` is not empty, also writes to that file.
void Init(Level level, const std::string& file = {});
void SetLevel(Level level);
// The level an operator names ("trace", "debug", "info", "warn", "error", "off"); the servers'
// flags and settings files use these names. "trace" reads as Debug; a name not in the list
// silences the log, as it always has for the servers.
Level LevelNamed(std::string_view name);
// Long-running processes (the servers) stamp every line with the date as well as the time.
void StampDates();
void Write(Level level, std::string_view area, std::string_view message);

template <class... A>
void Debug(std::string_view area, fmt::format_string<A...> f, A&&... a) {
    Write(Level::Debug, area, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(std::string_view area, fmt::format_string<A...> f, A&&... a) {
    Write(Level::Info, area, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warn(std::string_view area, fmt::format_string<A...> f, A&&... a) {
    Write(Level::Warn, area, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(std::string_view area, fmt::format_string<A...> f, A&&... a) {
    Write(Level::Error, area, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace vel::log
