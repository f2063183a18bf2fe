// StatusHero: what the hero is doing, as other parts of the game see it.
#pragma once

namespace vel {

enum class StatusHero : int {
    idle = 0,   // not used by the hero (the chaser uses it)
    run = 1,    // running on the ground
    jump = 2,   // a jump has started
    down = 3,   // not set by the hero (rolling is HeroController::isDown)
    left = 4,   // not set by the hero
    right = 5,  // not set by the hero
    fall = 6,   // falling, fall clip started
    fallA = 7,  // dead after a front or back crash
    fallB = 8,  // thrown back into the camera, or stopped at the end of a race
    fallC = 9,  // caught by the chaser
};

}  // namespace vel
