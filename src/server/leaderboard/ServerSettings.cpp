// Reading velmora-server's TOML settings file.
#include "server/leaderboard/ServerSettings.hpp"

#include <toml++/toml.h>

namespace vel::leaderboard {

namespace {

struct Reader {
    const toml::table& root;
    const std::string& file;
    std::string& error;

    const toml::node* node(const char* key) const { return root.at_path(key).node(); }
    bool fail(const char* key, const char* what) {
        error = file + ": " + key + ": " + what;
        return false;
    }
    bool text(const char* key, std::string& out) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        if (!n->is_string()) {
            return fail(key, "a text is required");
        }
        out = n->value<std::string>().value_or(out);
        return true;
    }
    template <typename T>
    bool number(const char* key, T& out, double lo, double hi) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        std::optional<double> v;
        if (n->is_integer()) {
            v = static_cast<double>(*n->value<std::int64_t>());
        } else if (n->is_floating_point() && !std::is_integral_v<T>) {
            v = *n->value<double>();
        }
        if (!v || *v < lo || *v > hi) {
            error = file + ": " + key + ": a number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + " is required";
            return false;
        }
        out = static_cast<T>(*v);
        return true;
    }
    bool millis(const char* key, std::chrono::milliseconds& out) {
        std::int64_t v = out.count();
        if (!number(key, v, 1, 3.6e6)) {
            return false;
        }
        out = std::chrono::milliseconds(v);
        return true;
    }
    bool list(const char* key, std::vector<std::string>& out) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        const toml::array* a = n->as_array();
        if (a == nullptr || a->empty()) {
            return fail(key, "a non-empty list of texts is required");
        }
        std::vector<std::string> values;
        for (const auto& item : *a) {
            if (!item.is_string()) {
                return fail(key, "a non-empty list of texts is required");
            }
            values.push_back(*item.value<std::string>());
        }
        out = std::move(values);
        return true;
    }
};

}  // namespace

std::size_t bodyLimitFor(const ServerSettings& settings, std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    if (path.size() == settings.basePath.size() + 12 && path.rfind(settings.basePath, 0) == 0 &&
        path.substr(settings.basePath.size()) == "DailyRunPost") {
        const std::size_t base64 = (settings.maxReplayBytes + 2) / 3 * 4;
        return settings.bodyLimit + 3 * base64;
    }
    return settings.bodyLimit;
}

bool loadSettingsFile(const std::string& path, ServerSettings& s, std::string& error) {
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = path + ": " + std::string(e.description());
        return false;
    }
    Reader r{root, path, error};
    return r.text("listen", s.listen) && r.text("db", s.db) &&
           r.number("threads", s.threads, 0, 256) && r.text("base_path", s.basePath) &&
           r.text("config_base_path", s.configBasePath) && r.text("daily_file", s.dailyFile) &&
           r.list("tables", s.tables) && r.text("page_table", s.pageTable) &&
           r.number("limits.header_bytes", s.headerLimit, 1024, 1 << 20) &&
           r.number("limits.body_bytes", s.bodyLimit, 256, 1 << 20) &&
           r.millis("limits.header_timeout_ms", s.headerTimeout) &&
           r.millis("limits.idle_timeout_ms", s.idleTimeout) &&
           r.number("limits.max_connections", s.maxConnections, 1, 1e6) &&
           r.number("limits.max_connections_per_address", s.maxConnectionsPerAddress, 1, 1e6) &&
           r.number("input.max_name_length", s.maxNameLength, 1, 256) &&
           r.number("input.max_avatar_length", s.maxAvatarLength, 16, 4096) &&
           r.number("input.score_ceiling", s.scoreCeiling, 1, 9e15) &&
           r.number("input.counter_ceiling", s.counterCeiling, 1, 1e9) &&
           r.number("rate.device_posts_per_minute", s.devicePostsPerMinute, 0, 1e9) &&
           r.number("rate.device_post_burst", s.devicePostBurst, 1, 1e9) &&
           r.number("rate.address_posts_per_minute", s.addressPostsPerMinute, 0, 1e9) &&
           r.number("rate.address_post_burst", s.addressPostBurst, 1, 1e9) &&
           r.text("sqlite.synchronous", s.sqliteSynchronous) &&
           r.number("storage.max_batch", s.maxBatch, 1, 1e6) &&
           r.number("storage.max_pending", s.maxPending, 1, 1e7) &&
           r.number("storage.ranking_cache_ms", s.rankingCacheMs, 0, 1000) &&
           r.text("daily_run.verifier", s.dailyRunVerifier) &&
           r.number("daily_run.verifiers", s.dailyRunVerifiers, 0, 1024) &&
           r.millis("daily_run.verify_timeout_ms", s.verifyTimeout) &&
           r.number("daily_run.max_replay_bytes", s.maxReplayBytes, 64, 16 << 20) &&
           r.number("daily_run.queue", s.dailyRunQueue, 0, 1e6) &&
           r.text("ads.primary_interstitial", s.ads.primaryInterstitial) &&
           r.text("ads.primary_video", s.ads.primaryVideo) &&
           r.text("ads.second_interstitial", s.ads.secondInterstitial) &&
           r.text("ads.second_video", s.ads.secondVideo) &&
           r.text("ads.fallback_id", s.ads.fallbackId) && r.text("ads.dir", s.adsDir) &&
           r.number("ads.fill_percent", s.adsFillPercent, 0, 100);
}

}  // namespace vel::leaderboard
