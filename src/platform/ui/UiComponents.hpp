// Scene-file readers for the UI components.
#pragma once

namespace vel {
// Registers "Canvas", "CanvasGroup", "RectTransform", "Image", "Text", "Button",
// "Toggle", "Slider" and "TintGradient" with the scene data loader.
void RegisterUiComponents();
}  // namespace vel
