// RaceHooks: what the race needs from the run controller and the hero, set by them.
#pragma once

#include <functional>

namespace vel {

class GameObject;

// The menu page, the run controller and the hero fill these in when their scene starts;
// an unset hook is skipped (the race still runs, that part of the screen just stays).
struct RaceHooks {
    RaceHooks() = delete;

    // Starts a run as the play button does (PageMainGame.ClickPlayGame).
    static inline std::function<void()> clickPlayGame;
    // Shows or hides the run's pause button (hidden during a race).
    static inline std::function<void(bool shown)> showPauseButton;
    // Back to the menu with a fresh scene state (PageMainGame.ResetGame).
    static inline std::function<void()> resetGame;
    // Stops the hero where it is (HeroController.SetStopGame).
    static inline std::function<void()> stopHero;
    // Hides the run's in-play panel (score, coins, pause).
    static inline std::function<void()> hidePlayPanel;
    // The selected character's win or lose pose (modelIdelWin / modelIdelLose), or null.
    static inline std::function<const vel::GameObject*(bool win)> resultPose;

    static void Reset() {
        clickPlayGame = nullptr;
        showPauseButton = nullptr;
        resetGame = nullptr;
        stopHero = nullptr;
        hidePlayPanel = nullptr;
        resultPose = nullptr;
    }
};

}  // namespace vel
