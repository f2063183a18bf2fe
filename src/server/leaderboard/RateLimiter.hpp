// Token-bucket rate limit per key (a device id or a client address), bounded in memory.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vel::leaderboard {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // `perMinute` tokens refill each minute up to `burst`; perMinute 0 turns the limit off.
    RateLimiter(double perMinute, double burst, std::size_t maxKeys = 200000);

    // Takes one token for `key`; false when its bucket is empty.
    [[nodiscard]] bool Allow(std::string_view key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    void Prune(Shard& shard, Clock::time_point now);

    double perSecond_;
    double burst_;
    std::size_t maxKeysPerShard_;
    std::array<Shard, 16> shards_;
};

}  // namespace vel::leaderboard
