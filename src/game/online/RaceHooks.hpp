// RaceHooks: what the race needs from the menu page and the hero, set from above.
#pragma once

#include <functional>

namespace vel {

class GameObject;

// The game fills these in once at registration (ConnectRaceHooks in game/Game.cpp); an
// unset hook is skipped (the race still runs, that part of the screen just stays).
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
    // Hides the run's in-play panel (score, coins, pause). Nothing connects it yet, so
    // the race result skips it.
    static inline std::function<void()> hidePlayPanel;
    // The selected character's win or lose pose, or null. Nothing connects it yet, so
    // the race result shows no character model.
    static inline std::function<const vel::GameObject*(bool win)> resultPose;
    // The menu counts the room dialog among its dialogs (the back key, the free-coin
    // offer) unless it already has one.
    static inline std::function<void(vel::GameObject* dialog)> countMenuDialog;

    static void Reset() {
        clickPlayGame = nullptr;
        showPauseButton = nullptr;
        resetGame = nullptr;
        stopHero = nullptr;
        hidePlayPanel = nullptr;
        resultPose = nullptr;
        countMenuDialog = nullptr;
    }
};

}  // namespace vel
