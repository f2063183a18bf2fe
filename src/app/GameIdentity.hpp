// What a replay is bound to: the game's version and a hash of its shipped data.
#pragma once

#include <filesystem>
#include <string>

namespace vel {

// The version this binary was built as.
[[nodiscard]] std::string GameVersion();
// FNV-1a (64 bits, hex) over every file of the data folder that the game reads (the
// server's files left out), each as its relative path and its bytes, in sorted order.
[[nodiscard]] std::string ContentHash(const std::filesystem::path& dataDir);

}  // namespace vel
