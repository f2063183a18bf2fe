// What the application needs of the game: its scenes, components and state dump.
#pragma once

#include "platform/io/JsonFwd.hpp"

#include <string>

namespace vel {

// Registers every component type and scene of the game (once per process).
void RegisterGame();
// The scene the game starts in.
[[nodiscard]] std::string FirstScene();
// One dump line: t, frame, scene, modules, shown, and the run's sections once built.
[[nodiscard]] vel::Json DumpState();
// The player leaves the game (window closed, app sent away): the leave hook runs.
void OnLeaveGame();
// Puts the game-wide state back to its process-start values (tests, reruns).
void ResetGameState();

}  // namespace vel
