// Runs the game: start-up shared by both builds, then the window or headless loop.
#pragma once

#include "app/Options.hpp"

namespace vel {

// Returns the process exit code: 0 done, 2 bad script or arguments, 3 an `until`
// timed out, 1 anything else that stopped the game.
int RunApp(const Options& options);

}  // namespace vel
