// GameIcons: the game's icons (power-ups, rewards, boosters, mission items, the empty
// avatar), drawn once at start-up by name and shared from then on.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vel::GameIcons {

// Side of every icon picture in pixels (shown at 48 px or more on the 480-wide canvas).
inline constexpr int kPixels = 96;

// The named icon, drawn on first use; null for a name the game does not draw.
[[nodiscard]] SpritePtr Get(std::string_view name);
// Every name Get knows, in drawing order.
[[nodiscard]] const std::vector<std::string>& Names();

}  // namespace vel::GameIcons
