// HouseAds: the game's own ad network — an interstitial and a rewarded creative chosen
// by unit id, each a picture and a caption, read from the operator's ads folder or drawn
// here; fill or no fill per request, counted for /metrics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "server/leaderboard/ServerSettings.hpp"

namespace vel::leaderboard {

struct HttpReply;

class HouseAds {
  public:
    enum class Kind { interstitial, rewarded };

    // Reads the creatives once (from settings.ads.dir when set, else draws them). A broken
    // ads folder is reported in `error` and the drawn creatives are used instead.
    explicit HouseAds(const ServerSettings& settings);

    // GET ads/<kind>?unit=ID (targeting values in the query are accepted and ignored;
    // nothing of a request is stored): 200 with the creative as JSON, or 204 for no fill.
    [[nodiscard]] HttpReply Serve(Kind kind, std::string_view unit);

    // Prometheus lines: fills and no-fills per kind.
    [[nodiscard]] std::string RenderMetrics() const;
    [[nodiscard]] const std::string& loadError() const { return loadError_; }

  private:
    [[nodiscard]] bool KnownUnit(Kind kind, std::string_view unit) const;
    [[nodiscard]] bool DrawFill();

    const ServerSettings& settings_;
    std::string creative_[2];  // the JSON replies, ready to send
    std::string loadError_;
    std::atomic<std::uint64_t> asked_{0};
    std::atomic<std::uint64_t> fills_[2]{};
    std::atomic<std::uint64_t> noFills_[2]{};
};

// Standard base64 with padding.
[[nodiscard]] std::string EncodeBase64(std::string_view bytes);

}  // namespace vel::leaderboard
