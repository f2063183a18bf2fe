// Prometheus text rendering of the server's counters.
#include "server/leaderboard/Metrics.hpp"

#include <fmt/format.h>

namespace vel::leaderboard {

// Turns the enums into label text, records finished requests and verifications, and writes the
// counters out as Prometheus text. Recording puts a duration only into the first bucket whose
// bound holds it; Render adds the buckets up, because Prometheus histograms are cumulative.
// Durations are summed as whole microseconds in integer atomics and turned back into seconds when
// rendered. No lock is taken, and Render loads the counters one by one, so a scrape under traffic
// is not a snapshot of a single moment.
const char* EndpointName(Endpoint endpoint) {
    switch (endpoint) {
        case Endpoint::postScore:
            return "post_score";
        case Endpoint::countryTop:
            return "country_top";
        case Endpoint::multiplayerTop:
            return "multiplayer_top";
        case Endpoint::worldTop:
            return "world_top";
        case Endpoint::missions:
            return "missions";
        case Endpoint::challenge:
            return "challenge";
        case Endpoint::remoteConfig:
            return "remote_config";
        case Endpoint::houseAdInterstitial:
            return "house_ad_interstitial";
        case Endpoint::houseAdRewarded:
            return "house_ad_rewarded";
        case Endpoint::dailyRunPost:
            return "daily_run_post";
        case Endpoint::dailyRunTop:
            return "daily_run_top";
        case Endpoint::page:
            return "page";
        case Endpoint::health:
            return "healthz";
        case Endpoint::metrics:
            return "metrics";
        case Endpoint::other:
            return "other";
        // The sentinel is listed and there is no default, so a compiler that warns about unhandled
        // enumerators can point at a new endpoint that lacks a label.
        case Endpoint::count:
            break;
    }
    return "unknown";
}

// Render uses this text as the reason label. Prometheus identifies a time series by its labels, so
// changing a string ends the old series and starts a new one.
const char* RejectionName(Rejection rejection) {
    switch (rejection) {
        case Rejection::headerTooLarge:
            return "header_too_large";
        case Rejection::bodyTooLarge:
            return "body_too_large";
        case Rejection::malformedHttp:
            return "malformed_http";
        case Rejection::headerTimeout:
            return "header_timeout";
        case Rejection::bodyTimeout:
            return "body_timeout";
        case Rejection::tooManyConnections:
            return "too_many_connections";
        case Rejection::tooManyConnectionsPerAddress:
            return "too_many_connections_per_address";
        case Rejection::rateLimited:
            return "rate_limited";
        case Rejection::invalidInput:
            return "invalid_input";
        case Rejection::overloaded:
            return "overloaded";
        case Rejection::count:
            break;
    }
    return "unknown";
}

// Render asks for these names from index 1 up, as the verified result has a metric of its own
// without a reason label.
const char* VerifyResultName(VerifyResult result) {
    switch (result) {
        case VerifyResult::verified:
            return "verified";
        case VerifyResult::mismatch:
            return "mismatch";
        case VerifyResult::timeout:
            return "timeout";
        case VerifyResult::crash:
            return "crash";
        case VerifyResult::invalid:
            return "invalid";
        case VerifyResult::count:
            break;
    }
    return "unknown";
}

// Counts one finished verification, whatever its result, so refused runs are in the histogram too.
// A run of 0.25 s equals the fifth bound, lands in bucket 4 and adds 250000 to the sum. The result
// indexes an array and must not be the count sentinel; seconds must not be negative, as the sum is
// unsigned.
void Metrics::Verified(VerifyResult result, double seconds) {
    // Relaxed order is enough: each increment is still atomic, and no other data is published
    // through these counters.
    verifyResults_[static_cast<std::size_t>(result)].fetch_add(1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < kVerifyBuckets.size(); ++i) {
        if (seconds <= kVerifyBuckets[i]) {
            verifyBuckets_[i].fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    // Raised even when no bucket took the value, which is how a run above 30 s still reaches the
    // +Inf line.
    verifyCount_.fetch_add(1, std::memory_order_relaxed);
    verifyMicrosSum_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6),
                               std::memory_order_relaxed);
}

// Records one answered request under its endpoint. A 404 after 0.003 s raises requests and errors,
// goes into bucket 5 (bound 0.005) and adds about 3000 microseconds. The endpoint must be a real
// one, not the sentinel, because it is used directly as an array index.
void Metrics::Request(Endpoint endpoint, unsigned status, double seconds) {
    PerEndpoint& e = endpoints_[static_cast<std::size_t>(endpoint)];
    e.requests.fetch_add(1, std::memory_order_relaxed);
    if (status >= 400) {
        e.errors.fetch_add(1, std::memory_order_relaxed);
    }
    // A request slower than the last bound, 1.0 s, matches no bucket and shows up only in the
    // request count and the sum.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) {
            e.buckets[i].fetch_add(1, std::memory_order_relaxed);
            break;  // cumulated when rendered
        }
    }
    e.microsSum.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::Render() const {
    std::string out;
    out += "# HELP velmora_requests_total Requests answered, by endpoint.\n";
    out += "# TYPE velmora_requests_total counter\n";
    // Endpoints with no traffic are written as well, with 0, so their series exist from the first
    // scrape.
    for (std::size_t i = 0; i < kEndpoints; ++i) {
        // Doubled braces are fmt's escape for a literal brace; the line comes out as
        // velmora_requests_total{endpoint="page"} 7.
        out += fmt::format("velmora_requests_total{{endpoint=\"{}\"}} {}\n",
                           EndpointName(static_cast<Endpoint>(i)), endpoints_[i].requests.load());
    }
    out += "# HELP velmora_request_errors_total Requests answered with a 4xx or 5xx status.\n";
    out += "# TYPE velmora_request_errors_total counter\n";
    for (std::size_t i = 0; i < kEndpoints; ++i) {
        out += fmt::format("velmora_request_errors_total{{endpoint=\"{}\"}} {}\n",
                           EndpointName(static_cast<Endpoint>(i)), endpoints_[i].errors.load());
    }
    out += "# HELP velmora_request_duration_seconds Time from complete request to response.\n";
    out += "# TYPE velmora_request_duration_seconds histogram\n";
    for (std::size_t i = 0; i < kEndpoints; ++i) {
        const char* name = EndpointName(static_cast<Endpoint>(i));
        // Starts again at zero for each endpoint. Stored buckets of 2, 3 and 0 are written as 2, 5
        // and 5, each line counting the requests at or below its bound.
        std::uint64_t cumulative = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            cumulative += endpoints_[i].buckets[b].load();
            out += fmt::format(
                "velmora_request_duration_seconds_bucket{{endpoint=\"{}\",le=\"{}\"}} {}\n", name,
                kBuckets[b], cumulative);
        }
        // Taken from the request counter, not the running total, so requests over 1.0 s are
        // included: five in buckets and one of 3 s give 6 here.
        out += fmt::format(
            "velmora_request_duration_seconds_bucket{{endpoint=\"{}\",le=\"+Inf\"}} {}\n", name,
            endpoints_[i].requests.load());
        // Back from microseconds to the seconds the metric name promises: 1500000 becomes 1.5.
        out += fmt::format("velmora_request_duration_seconds_sum{{endpoint=\"{}\"}} {}\n", name,
                           static_cast<double>(endpoints_[i].microsSum.load()) / 1e6);
        out += fmt::format("velmora_request_duration_seconds_count{{endpoint=\"{}\"}} {}\n", name,
                           endpoints_[i].requests.load());
    }
    out += "# HELP velmora_rejected_total Requests and connections refused, by reason.\n";
    out += "# TYPE velmora_rejected_total counter\n";
    // The array has one slot per reason before the sentinel, so each index casts to a real reason.
    for (std::size_t i = 0; i < rejected_.size(); ++i) {
        out += fmt::format("velmora_rejected_total{{reason=\"{}\"}} {}\n",
                           RejectionName(static_cast<Rejection>(i)), rejected_[i].load());
    }
    out += "# HELP velmora_open_connections Connections open now.\n";
    // A gauge, since the value falls again when connections close; the counters around it only
    // grow.
    out += "# TYPE velmora_open_connections gauge\n";
    out += fmt::format("velmora_open_connections {}\n", openConnections_.load());
    out +=
        "# HELP velmora_idle_closed_total Keep-alive connections closed after the idle timeout.\n";
    out += "# TYPE velmora_idle_closed_total counter\n";
    out += fmt::format("velmora_idle_closed_total {}\n", idleClosed_.load());
    out +=
        "# HELP velmora_connections_evicted_total Connections waiting for a request closed to make "
        "room for a new one at a connection cap.\n";
    out += "# TYPE velmora_connections_evicted_total counter\n";
    out += fmt::format("velmora_connections_evicted_total {}\n", evicted_.load());
    out +=
        "# HELP velmora_daily_runs_verified_total Daily runs whose replay gave the posted score.\n";
    out += "# TYPE velmora_daily_runs_verified_total counter\n";
    out += fmt::format("velmora_daily_runs_verified_total {}\n",
                       verifyResults(VerifyResult::verified));
    out +=
        "# HELP velmora_daily_runs_refused_total Daily runs refused after verification, by "
        "reason.\n";
    out += "# TYPE velmora_daily_runs_refused_total counter\n";
    // Starts at 1 to skip the verified result, which is enumerator 0 and was written just above.
    // This depends on verified staying first in the enum.
    for (std::size_t i = 1; i < verifyResults_.size(); ++i) {
        out +=
            fmt::format("velmora_daily_runs_refused_total{{reason=\"{}\"}} {}\n",
                        VerifyResultName(static_cast<VerifyResult>(i)), verifyResults_[i].load());
    }
    out +=
        "# HELP velmora_daily_runs_queue_full_total Daily runs refused because every verifier and "
        "queue place was taken.\n";
    out += "# TYPE velmora_daily_runs_queue_full_total counter\n";
    // Kept apart from the results above: counting a full queue touches neither the verification
    // count nor its histogram.
    out += fmt::format("velmora_daily_runs_queue_full_total {}\n", verifyQueueFull_.load());
    out += "# HELP velmora_daily_verify_seconds Time a verifier took over one replay.\n";
    out += "# TYPE velmora_daily_verify_seconds histogram\n";
    // Same running total as for the endpoints, but over all verifications together, with no label
    // for the result.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kVerifyBuckets.size(); ++b) {
        cumulative += verifyBuckets_[b].load();
        out += fmt::format("velmora_daily_verify_seconds_bucket{{le=\"{}\"}} {}\n",
                           kVerifyBuckets[b], cumulative);
    }
    // The total count stands in for the last bucket, so it also covers replays that took longer
    // than 30 s.
    out +=
        fmt::format("velmora_daily_verify_seconds_bucket{{le=\"+Inf\"}} {}\n", verifyCount_.load());
    out += fmt::format("velmora_daily_verify_seconds_sum {}\n",
                       static_cast<double>(verifyMicrosSum_.load()) / 1e6);
    out += fmt::format("velmora_daily_verify_seconds_count {}\n", verifyCount_.load());
    return out;
}

}  // namespace vel::leaderboard
