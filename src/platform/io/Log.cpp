// spdlog behind the game's area-tagged log calls.
#include "platform/io/Log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace vel::log {
namespace {

// Sends log lines through one shared spdlog logger, built on first use with a stderr sink and the
// info threshold. The other functions reach it through Logger(), so Write works even before Init
// has run. Init can add a file sink, and Init and SetLevel translate a Level with ToSpd to move
// the threshold.
std::shared_ptr<spdlog::logger>& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        // Logs go to stderr so that the headless runner's JSON on stdout stays clean.
        auto l = spdlog::stderr_color_mt("velmora");
        l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return logger;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

// A second call with a file adds another sink beside the earlier one; it does not replace it.
void Init(Level level, const std::string& file) {
    auto& logger = Logger();
    if (!file.empty()) {
        try {
            logger->sinks().push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file));
        } catch (const spdlog::spdlog_ex& e) {
            logger->warn("[Log] cannot open log file {}: {}", file, e.what());
        }
    }
    // Set last, so a failed file open is reported under the previous threshold.
    logger->set_level(ToSpd(level));
}

void SetLevel(Level level) {
    Logger()->set_level(ToSpd(level));
}

Level LevelNamed(std::string_view name) {
    if (name == "trace" || name == "debug") return Level::Debug;
    if (name == "info") return Level::Info;
    if (name == "warn" || name == "warning") return Level::Warn;
    if (name == "error" || name == "err") return Level::Error;
    // Matching is case-sensitive, so "INFO" ends here too.
    return Level::Off;
}

void StampDates() {
    // set_pattern reaches the sinks attached at this moment, so the file sink takes this pattern
    // only when Init ran first.
    Logger()->set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
}

void Write(Level level, std::string_view area, std::string_view message) {
    // The message is passed as an argument, not as the format, so braces in it print as they are.
    Logger()->log(ToSpd(level), "[{}] {}", area, message);
}

}  // namespace vel::log
