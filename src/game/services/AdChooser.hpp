// AdChooser: the fixed order in which the three networks are asked for an ad — primary,
// then the second network, then the fallback — for interstitials and rewarded videos.
#pragma once

namespace vel {

struct AdChooser {
    AdChooser() = delete;
    // One interstitial from the first network that has one; nothing when none has.
    static void ShowInterstetial();
    // One rewarded video from the first network that has one; true when one started.
    static bool ShowRewarded();
    // A rewarded video without a reward (a layout binding of its own).
    static void ShowVideo() { (void)ShowRewarded(); }
    // Hands the choosers to the game-wide hooks.
    static void Connect();
};

}  // namespace vel
