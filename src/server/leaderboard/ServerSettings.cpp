// Reading velmora-server's TOML settings file.
#include "server/leaderboard/ServerSettings.hpp"

#include <toml++/toml.h>

namespace vel::leaderboard {

namespace {

// Parses a TOML file and copies the values it names over settings the caller already holds.
// LoadSettingsFile wraps the parsed root in one Reader and chains its typed reads with &&, so the
// first bad value ends the chain, leaves a message in error and fails the load. An absent key
// counts as success and keeps the value in place, which is how defaults survive. Values read
// before a failure stay changed. BodyLimitFor uses such settings later to size a request body.
struct Reader {
    const toml::table& root;
    const std::string& file;
    std::string& error;

    // Takes a dotted path, so "limits.body_bytes" finds body_bytes inside the table limits. The
    // result is null when nothing is there.
    const toml::node* node(const char* key) const { return root.at_path(key).node(); }
    bool Fail(const char* key, const char* what) {
        error = file + ": " + key + ": " + what;
        return false;
    }
    bool Text(const char* key, std::string& out) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        if (!n->is_string()) {
            return Fail(key, "a text is required");
        }
        out = n->value<std::string>().value_or(out);
        return true;
    }
    // Every number passes through double, so one range check serves sizes, integers and rates. The
    // largest bound used below, 9e15, is under 2^53 (about 9.007e15), so whole numbers in range
    // survive the trip exactly.
    template <typename T>
    bool Number(const char* key, T& out, double lo, double hi) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        std::optional<double> v;
        if (n->is_integer()) {
            // A value with a fraction is taken only when T is floating: 30.5 works for
            // rate.device_posts_per_minute but leaves v empty for threads, which is then refused.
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
    bool Millis(const char* key, std::chrono::milliseconds& out) {
        std::int64_t v = out.count();
        // Read as a whole number of milliseconds, from 1 up to 3.6e6, which is one hour.
        if (!Number(key, v, 1, 3.6e6)) {
            return false;
        }
        out = std::chrono::milliseconds(v);
        return true;
    }
    bool List(const char* key, std::vector<std::string>& out) {
        const toml::node* n = node(key);
        if (n == nullptr) {
            return true;
        }
        const toml::array* a = n->as_array();
        if (a == nullptr || a->empty()) {
            return Fail(key, "a non-empty list of texts is required");
        }
        // Collected apart from out, so a wrong item halfway through leaves the old list whole.
        std::vector<std::string> values;
        for (const auto& item : *a) {
            if (!item.is_string()) {
                return Fail(key, "a non-empty list of texts is required");
            }
            values.push_back(*item.value<std::string>());
        }
        out = std::move(values);
        return true;
    }
};

}  // namespace

std::size_t BodyLimitFor(const ServerSettings& settings, std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    // 12 is the length of "DailyRunPost". With basePath "/", the target "/DailyRunPost?x=1" is cut
    // to 13 characters, which is 1 + 12. The size test comes first, so substr never starts past
    // the end.
    if (path.size() == settings.basePath.size() + 12 && path.rfind(settings.basePath, 0) == 0 &&
        path.substr(settings.basePath.size()) == "DailyRunPost") {
        // Base64 turns each started group of 3 bytes into 4 characters: 65536 bytes make 21846
        // groups and 87384 characters.
        const std::size_t base64 = (settings.maxReplayBytes + 2) / 3 * 4;
        // An escaped character takes three, as in %2B. With the default limits this gives 16384 +
        // 3 * 87384 = 278536 bytes.
        return settings.bodyLimit + 3 * base64;
    }
    return settings.bodyLimit;
}

bool LoadSettingsFile(const std::string& path, ServerSettings& s, std::string& error) {
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        error = path + ": " + std::string(e.description());
        return false;
    }
    Reader r{root, path, error};
    return r.Text("listen", s.listen) && r.Text("db", s.db) &&
           r.Number("threads", s.threads, 0, 256) && r.Text("base_path", s.basePath) &&
           r.Text("config_base_path", s.configBasePath) && r.Text("daily_file", s.dailyFile) &&
           r.List("tables", s.tables) && r.Text("page_table", s.pageTable) &&
           r.Number("limits.header_bytes", s.headerLimit, 1024, 1 << 20) &&
           r.Number("limits.body_bytes", s.bodyLimit, 256, 1 << 20) &&
           r.Millis("limits.header_timeout_ms", s.headerTimeout) &&
           r.Millis("limits.idle_timeout_ms", s.idleTimeout) &&
           r.Number("limits.max_connections", s.maxConnections, 1, 1e6) &&
           r.Number("limits.max_connections_per_address", s.maxConnectionsPerAddress, 1, 1e6) &&
           r.Number("input.max_name_length", s.maxNameLength, 1, 256) &&
           r.Number("input.max_avatar_length", s.maxAvatarLength, 16, 4096) &&
           r.Number("input.score_ceiling", s.scoreCeiling, 1, 9e15) &&
           r.Number("input.counter_ceiling", s.counterCeiling, 1, 1e9) &&
           r.Number("rate.device_posts_per_minute", s.devicePostsPerMinute, 0, 1e9) &&
           r.Number("rate.device_post_burst", s.devicePostBurst, 1, 1e9) &&
           r.Number("rate.address_posts_per_minute", s.addressPostsPerMinute, 0, 1e9) &&
           r.Number("rate.address_post_burst", s.addressPostBurst, 1, 1e9) &&
           r.Text("sqlite.synchronous", s.sqliteSynchronous) &&
           r.Number("storage.max_batch", s.maxBatch, 1, 1e6) &&
           r.Number("storage.max_pending", s.maxPending, 1, 1e7) &&
           r.Number("storage.ranking_cache_ms", s.rankingCacheMs, 0, 1000) &&
           r.Text("daily_run.verifier", s.dailyRunVerifier) &&
           r.Number("daily_run.verifiers", s.dailyRunVerifiers, 0, 1024) &&
           r.Millis("daily_run.verify_timeout_ms", s.verifyTimeout) &&
           r.Number("daily_run.max_replay_bytes", s.maxReplayBytes, 64, 16 << 20) &&
           r.Number("daily_run.queue", s.dailyRunQueue, 0, 1e6) &&
           r.Text("ads.primary_interstitial", s.ads.primaryInterstitial) &&
           r.Text("ads.primary_video", s.ads.primaryVideo) &&
           r.Text("ads.second_interstitial", s.ads.secondInterstitial) &&
           r.Text("ads.second_video", s.ads.secondVideo) &&
           r.Text("ads.fallback_id", s.ads.fallbackId) && r.Text("ads.dir", s.adsDir) &&
           r.Number("ads.fill_percent", s.adsFillPercent, 0, 100);
}

}  // namespace vel::leaderboard
