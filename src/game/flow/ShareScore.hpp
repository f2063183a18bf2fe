// ShareScore: the share caption and description of the player's best score.
#pragma once

namespace vel {

struct ShareScore {
    ShareScore() = delete;

    // Composes the share caption and description in the current language and hands
    // them to the desktop share (AdHooks::shareHandOff).
    static void ClickShareFB();
};

}  // namespace vel
