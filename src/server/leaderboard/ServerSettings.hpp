// The operator's settings of velmora-server, with defaults, read from a TOML file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel::leaderboard {

// The five ad unit ids the game reads from the remote configuration node "ADS".
struct AdsSettings {
    std::string primaryInterstitial;
    std::string primaryVideo;
    std::string secondInterstitial;
    std::string secondVideo;
    std::string fallbackId;
};

struct ServerSettings {
    std::string listen = "127.0.0.1:8080";
    std::string db = "leaderboard.db";
    std::size_t threads = 0;                  // 0: one event loop per core
    std::string basePath = "/";               // the game's endpoints live under this path
    std::string configBasePath = "/config/";  // ADS.json lives under this path
    std::string dailyFile;                    // empty: the shipped pools (see main.cpp)
    std::vector<std::string> tables = {"useCorvane"};
    std::string pageTable = "useCorvane";  // the table the HTML page shows

    // Connection limits.
    std::size_t headerLimit = std::size_t{8} * 1024;
    std::size_t bodyLimit = std::size_t{16} * 1024;
    std::chrono::milliseconds headerTimeout{5000};
    std::chrono::milliseconds idleTimeout{30000};
    std::size_t maxConnections = 10000;
    std::size_t maxConnectionsPerAddress = 256;

    // Input rules.
    std::size_t maxNameLength = 32;          // code points
    std::size_t maxAvatarLength = 512;       // bytes
    std::int64_t scoreCeiling = 1000000000;  // scores must be below it
    std::int64_t counterCeiling = 10000;     // win/lose/fail of one post must be below it
    int maxListLimit = 30;

    // Post rate limits (tokens per minute, burst); 0 per minute turns one off.
    double devicePostsPerMinute = 30;
    double devicePostBurst = 10;
    double addressPostsPerMinute = 600;
    double addressPostBurst = 200;

    // Storage.
    std::string sqliteSynchronous = "FULL";
    std::size_t maxBatch = 1024;
    std::size_t maxPending = 20000;
    // How long a world or country top list may be served from memory; 0 reads every time.
    std::size_t rankingCacheMs = 1000;

    // The daily run: each posted run's replay is played again by the game in verifier mode
    // (`<verifier> --verify -`, the replay on stdin) before its score enters the board.
    std::string dailyRunVerifier;       // empty: `velmora` beside the server or in the build
    std::size_t dailyRunVerifiers = 0;  // verifier processes at once; 0: one per core
    std::chrono::milliseconds verifyTimeout{10000};  // a verifier over this is killed
    std::size_t maxReplayBytes = 65536;              // decoded replay size
    std::size_t dailyRunQueue = 64;                  // runs waiting for a verifier before 429

    AdsSettings ads;
    // House ads: creatives from this folder (creatives.json and its pictures), else drawn
    // by the server; the share of ad requests that fill.
    std::string adsDir;
    int adsFillPercent = 100;
};

// The body a request to `target` may carry: the general limit, or for the daily run post
// room for a replay of the largest size sent as base64, every character percent-escaped.
std::size_t BodyLimitFor(const ServerSettings& settings, std::string_view target);

// Reads `path` over the defaults in `settings`. Returns false and a message naming the
// file and key when the file is unreadable or a value has the wrong type or range.
bool LoadSettingsFile(const std::string& path, ServerSettings& settings, std::string& error);

}  // namespace vel::leaderboard
