// Scene-file readers for the UI components.
#pragma once

namespace vel {
// Registers "Canvas", "CanvasGroup", "RectTransform", "Image", "Text", "Button",
// "Toggle", "Slider" and "Gradient" with the scene data loader.
void RegisterUiComponents();
}  // namespace vel
