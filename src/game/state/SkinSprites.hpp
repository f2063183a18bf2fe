// SkinSprites: the pictures the UI skin is made of (rounded panels and buttons with soft
// shadows and borders, the countdown ring, the celebration burst), painted once at start
// into one shared texture so the pages draw them in few batches.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <string_view>

namespace vel::SkinSprites {

// Nine-slice sprites are painted at twice the size they are drawn at on the canvas.
inline constexpr float kSliceScale = 0.5f;

// A white rounded panel with a soft drop shadow and a darker rim; tinted by the image's
// colour. Nine-slice.
[[nodiscard]] SpritePtr Panel();
// A toy-like button: rounded, lit from above, a darker lip at its foot. Nine-slice.
[[nodiscard]] SpritePtr Button();
// A thick white ring, for a radial countdown drawn with a filled image.
[[nodiscard]] SpritePtr Ring();
// A soft disc behind the ring.
[[nodiscard]] SpritePtr Disc();
// White rays from the centre, fading outward: the celebration burst.
[[nodiscard]] SpritePtr Burst();
// A patch of plain white: plain-colour images drawn from the same texture batch with
// the skin.
[[nodiscard]] SpritePtr White();
// By name ("panel", "button", "ring", "disc", "burst", "white"); null when unknown.
[[nodiscard]] SpritePtr Named(std::string_view name);

}  // namespace vel::SkinSprites
