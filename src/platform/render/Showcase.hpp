// The "showcase" scene: a lit piece of track with buildings, a train, effects and a
// running figure, read from data/scenes/showcase.json.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vel {

class Scene;

// Other modules add their own showcase content (UI texts, bars, buttons...): each extra
// runs after the file's objects exist, in the order added, every time the scene loads.
using ShowcaseExtra = std::function<void(Scene&)>;
void AddShowcaseExtra(ShowcaseExtra extra);

// Registers the scene builders under "showcase" and, for every data/scenes/board_NAME.json
// (models lined up for a close look), under "board_NAME"; and the render and animation
// component types they need. Call once at start-up.
void RegisterShowcaseScene();

// Builds the showcase from `file` into the active scene; false, with a log line naming
// the file and the place in it, when the file is broken.
bool BuildShowcase(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace vel
