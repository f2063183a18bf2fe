// The runner's scene-file component types and its part of the headless dump.
#pragma once

#include "platform/io/JsonFwd.hpp"

#include <string>

namespace vel {

// Registers "HeroController", "CameraController", "SwipeInput", "SkisController" and
// "EnemyController"
// with the scene reader (safe to call more than once). See RunnerComponents.cpp for
// the fields each one reads.
void RegisterRunnerComponents();

// The hero of the run (Modules::mainCharacter): position, lanes, state and movement
// flags; null when there is no hero.
[[nodiscard]] vel::Json DumpHero();
// The chaser of the run: depth, visibility, replay and clip; null when there is none.
[[nodiscard]] vel::Json DumpChaser();
// Loads the worn power-up models (shoes, magnet, rocket, cable) from `file` under data/
// into Modules::itemShoeLeft ... itemCable, once per process; false, with the reason in
// `error` and a log line, when the file is unusable or a model is missing.
bool LoadPowerUpModels(const std::string& file = "characters/powerups.json",
                       std::string* error = nullptr);
// Names of the power-up and board models the hero wears now ("Magnet", "Skis", ...).
[[nodiscard]] vel::Json DumpWorn();
// The main camera follower: position, angles, follow time; null when there is none.
[[nodiscard]] vel::Json DumpCamera();

}  // namespace vel
