// Request counters and latency histograms, rendered as Prometheus text.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace vel::leaderboard {

// Defines the enums that name what is counted and the class that holds the counters. Enumerators
// double as array indexes, and the trailing count sentinel sizes the arrays, so a new value
// belongs before it and needs a label in the matching name function. Recording methods bump
// atomics from whichever thread calls them; Render and the small getters only load them.
enum class Endpoint : std::size_t {
    postScore,
    countryTop,
    multiplayerTop,
    worldTop,
    missions,
    challenge,
    remoteConfig,
    houseAdInterstitial,
    houseAdRewarded,
    dailyRunPost,
    dailyRunTop,
    page,
    health,
    metrics,
    other,
    count
};

// The order here is also the order in which the reasons are rendered.
enum class Rejection : std::size_t {
    headerTooLarge,
    bodyTooLarge,
    malformedHttp,
    headerTimeout,
    bodyTimeout,
    tooManyConnections,
    tooManyConnectionsPerAddress,
    rateLimited,
    invalidInput,
    overloaded,
    count
};

// What became of a daily run sent to the verifiers: proved, or refused for a reason.
enum class VerifyResult : std::size_t { verified, mismatch, timeout, crash, invalid, count };

// The name functions return string literals, so callers never free the result and may keep the
// pointer.
const char* EndpointName(Endpoint endpoint);
const char* VerifyResultName(VerifyResult result);
const char* RejectionName(Rejection rejection);

// Lock-free; every event-loop thread writes, /metrics reads.
class Metrics {
  public:
    // Upper bounds in seconds. They must ascend, because recording stops at the first bound that
    // fits and rendering adds the buckets up in this order.
    static constexpr std::array<double, 12> kBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 1.0};

    void Request(Endpoint endpoint, unsigned status, double seconds);
    void Reject(Rejection reason) { rejected_[static_cast<std::size_t>(reason)]++; }
    // Must be paired with exactly one ConnectionClosed, or the gauge drifts for the life of the
    // process.
    void ConnectionOpened() { openConnections_++; }
    void ConnectionClosed() { openConnections_--; }
    void IdleClosed() { idleClosed_++; }
    void Evicted() { evicted_++; }
    // A replay that went through a verifier, with the time it took.
    void Verified(VerifyResult result, double seconds);
    void VerifyQueueFull() { verifyQueueFull_++; }

    [[nodiscard]] std::uint64_t verifyResults(VerifyResult result) const {
        return verifyResults_[static_cast<std::size_t>(result)].load();
    }
    [[nodiscard]] std::uint64_t verifyQueueFullCount() const { return verifyQueueFull_.load(); }

    [[nodiscard]] std::uint64_t rejected(Rejection reason) const {
        return rejected_[static_cast<std::size_t>(reason)].load();
    }
    [[nodiscard]] std::int64_t openConnections() const { return openConnections_.load(); }
    [[nodiscard]] std::uint64_t evictions() const { return evicted_.load(); }
    [[nodiscard]] std::string Render() const;

  private:
    static constexpr std::size_t kEndpoints = static_cast<std::size_t>(Endpoint::count);
    struct PerEndpoint {
        std::atomic<std::uint64_t> requests{0};
        std::atomic<std::uint64_t> errors{0};
        // Each slot holds only the durations between the previous bound and its own; values above
        // the last bound are in none.
        std::array<std::atomic<std::uint64_t>, kBuckets.size()> buckets{};
        std::atomic<std::uint64_t> microsSum{0};
    };
    std::array<PerEndpoint, kEndpoints> endpoints_{};
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Rejection::count)> rejected_{};
    // Signed, so a close counted before its open reads as -1 for a moment instead of wrapping to a
    // huge number.
    std::atomic<std::int64_t> openConnections_{0};
    std::atomic<std::uint64_t> idleClosed_{0};
    std::atomic<std::uint64_t> evicted_{0};

    // Ascending for the same reason as kBuckets, but reaching 30 s instead of 1 s.
    static constexpr std::array<double, 11> kVerifyBuckets = {0.01, 0.025, 0.05, 0.1,  0.25, 0.5,
                                                              1.0,  2.5,   5.0,  10.0, 30.0};
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(VerifyResult::count)>
        verifyResults_{};
    std::atomic<std::uint64_t> verifyQueueFull_{0};
    std::array<std::atomic<std::uint64_t>, kVerifyBuckets.size()> verifyBuckets_{};
    std::atomic<std::uint64_t> verifyCount_{0};
    std::atomic<std::uint64_t> verifyMicrosSum_{0};
};

}  // namespace vel::leaderboard
