// UiSkin: the rule that dresses the pages' plain images in the game's skin. Buttons get
// the raised button, boxes the rounded panel with its shadow, a dialog's full-screen
// image becomes a dim backdrop and the box on it opaque; the rest draws from the skin's
// texture so the pages batch.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace vel {
class Image;
}  // namespace vel

namespace vel::UiSkin {

// What the rule makes of an image: "button", "panel", "backdrop", "disc", "plain" or "" (left as
// it is: icons, pictures, invisible hit areas).
[[nodiscard]] std::string Classify(const vel::Image& image, glm::vec2 size);
// Dresses the image as Classify says.
void Apply(vel::Image& image, glm::vec2 size);
// Makes Apply the rule of every image the UI draws.
void Install();

// The backdrop behind every dialog.
inline constexpr glm::vec4 kBackdrop{0.03f, 0.04f, 0.12f, 0.62f};

}  // namespace vel::UiSkin
