// SettingPages: puts the settings dialog, the language picker and the curved-world
// effect (data/ui/settings.json) into the play scene and hands the dialog to the menu.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class SettingPages : public vel::Behaviour<SettingPages> {
  public:
    std::string file = "ui/settings.json";
    int sortingOrder = 40;  // above the run's end pages
    // The controls panel and the relaxed-pace notice, one canvas above the dialog.
    std::string controlsFile = "ui/controls.json";

    void Awake() override;
};

// The curved-world look: the renderer bends the world while this object is active. At
// the start of the game scene it switches itself off when the player turned it off.
class CurvedWorldEffect : public vel::Behaviour<CurvedWorldEffect> {
  public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vel
