// Area-tagged loggers of the leaderboard server.
#include "server/leaderboard/Log.hpp"

#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace velmora::leaderboard {

// Hands out one shared logger per area name, creating and registering it on the first request and
// finding it in spdlog's registry afterwards.
std::shared_ptr<spdlog::logger> logArea(const std::string& area) {
    static std::mutex mutex;
    // Held from lookup to registration, since two threads missing together would make the second
    // register_logger throw on the duplicate name.
    const std::lock_guard lock(mutex);
    if (auto existing = spdlog::get(area)) {
        return existing;
    }
    static auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>(area, sink);
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e [%n] %l: %v");
    logger->set_level(spdlog::get_level());
    spdlog::register_logger(logger);
    return logger;
}

}  // namespace velmora::leaderboard
