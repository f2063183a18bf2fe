// The run flow's scene-file component types.
#pragma once

namespace vel {

// Registers "PageMainGame" and "ButtonItemBuy" with the scene reader (safe to call more
// than once). See FlowComponents.cpp for the fields each one reads.
void RegisterFlowComponents();
// The end-of-run pages and dialogs (OverComponents.cpp); called by the above.
void RegisterOverComponents();
// The settings dialog, the language picker and TextLang (SettingComponents.cpp).
void RegisterSettingComponents();

}  // namespace vel
