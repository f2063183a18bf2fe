// RewardedVideo: the one question the economy pages ask of the ad layer — show a
// rewarded video from the first network that has one ready. Until ad networks are
// wired in, no network has one, and the answer is "none shown".
#pragma once

#include <functional>

namespace vd {

class RewardedVideo {
  public:
    RewardedVideo() = delete;
    // Set by the ad layer; true when a video was started.
    static inline std::function<bool()> show;
    [[nodiscard]] static bool Show() { return show ? show() : false; }
};

}  // namespace vd
