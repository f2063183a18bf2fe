// AdHooks: how the game-wide state and the pages reach the ad coordinator and the share
// hand-off, which sit above them; the services fill these in when they start. An unset
// hook does nothing.
#pragma once

#include <functional>
#include <string>

namespace vel {

struct AdHooks {
    AdHooks() = delete;

    // Shows one interstitial from the first network that has one (NewBehaviourScript's
    // ShowInterstetial); the caller goes on at once.
    static inline std::function<void()> showInterstitial;
    // The rewarded chooser: shows one rewarded video from the first network that has one;
    // true when a video was started.
    static inline std::function<bool()> showRewarded;
    // Hands the share caption and description to the desktop (clipboard, browser).
    static inline std::function<void(const std::string& caption, const std::string& description)>
        shareHandOff;

    // The rewarded chooser, then `grant` at once when a video was started (the reward does
    // not wait for the video to be watched). True when a video was started. This is the
    // one call every rewarded offer makes.
    static bool WatchRewarded(const std::function<void()>& grant = {}) {
        if (!showRewarded || !showRewarded()) return false;
        if (grant) grant();
        return true;
    }
};

}  // namespace vel
