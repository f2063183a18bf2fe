// StatusGame: the state of the current run, held in Modules::statusGame.
#pragma once

namespace vel {

enum class StatusGame : int {
    menu = 0,         // main menu, no run
    start = 1,        // the hero runs into place
    play = 2,         // run in progress
    pause = 3,        // run paused
    flyScene = 4,     // flight between two scenes of the track
    over = 5,         // crashed: save-me or game over pending
    bonusEffect = 6,  // bonus-road effect
    stop = 7,         // run stopped at the end of an online race
};

}  // namespace vel
