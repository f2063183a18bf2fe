// Token-bucket rate limit per key.
#include "server/leaderboard/RateLimiter.hpp"

#include <algorithm>
#include <functional>
#include <vector>

namespace vel::leaderboard {

// Gives each key a bucket that refills with time and pays one token per allowed call. Allow picks
// one of 16 shards by hash, so only keys of the same shard wait for each other, and calls Prune
// when a new key finds its shard full. A burst below 1 is raised to 1, as no bucket could
// otherwise hold a whole token.
RateLimiter::RateLimiter(double perMinute, double burst, std::size_t maxKeys)
    : perSecond_(perMinute / 60.0),
      burst_(std::max(1.0, burst)),
      maxKeysPerShard_(std::max<std::size_t>(16, maxKeys / 16)) {}

bool RateLimiter::Allow(std::string_view key, Clock::time_point now) {
    if (perSecond_ <= 0) {
        return true;
    }
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
    const std::lock_guard lock(shard.mutex);
    auto found = shard.buckets.find(std::string(key));
    if (found == shard.buckets.end()) {
        // Pruning comes before the insert, so the new bucket cannot be removed again.
        if (shard.buckets.size() >= maxKeysPerShard_) {
            Prune(shard, now);
        }
        found = shard.buckets.emplace(std::string(key), Bucket{burst_, now}).first;
    }
    Bucket& b = found->second;
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    // At 30 per minute a token returns every 2 seconds. A time older than b.last counts as zero
    // rather than taking tokens away.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
    b.last = now;
    if (b.tokens < 1.0) {
        return false;
    }
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::Prune(Shard& shard, Clock::time_point now) {
    // A bucket that has refilled completely holds no information: forget it.
    std::erase_if(shard.buckets, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.last).count();
        return entry.second.tokens + elapsed * perSecond_ >= burst_;
    });
    if (shard.buckets.size() >= maxKeysPerShard_) {
        // Still full of active keys: drop the oldest half rather than grow without bound.
        std::vector<Clock::time_point> times;
        times.reserve(shard.buckets.size());
        for (const auto& entry : shard.buckets) {
            times.push_back(entry.second.last);
        }
        // With 16 different times the cutoff is the ninth oldest, so eight buckets go.
        auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        const auto cutoff = *middle;
        std::erase_if(shard.buckets, [&](const auto& entry) { return entry.second.last < cutoff; });
    }
}

}  // namespace vel::leaderboard
