// Area-tagged loggers of the leaderboard server ("http", "store", "daily", …).
#pragma once

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace velmora::leaderboard {

// The logger of one area; created on first use, all writing to stderr.
std::shared_ptr<spdlog::logger> logArea(const std::string& area);

}  // namespace velmora::leaderboard
