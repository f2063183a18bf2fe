// RunnerHooks: what the hero asks of the race, which sits above the runner; set where
// the race is wired (Game.cpp).
#pragma once

#include <functional>

namespace vel {

// An unset hook is skipped.
struct RunnerHooks {
    RunnerHooks() = delete;

    // Leaves the race room after a crash in a race (our loss, their win).
    static inline std::function<void()> leaveRace;
};

}  // namespace vel
