// ProgressionPages: puts the shop, characters and mystery-box pages (data/ui/shop.json,
// characters.json, mystery_box.json) into the play scene on one canvas and hands their
// containers to the main page and to Modules. Each file may carry a "texts" table of
// captions by text key.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class ProgressionPages : public vel::Behaviour<ProgressionPages> {
  public:
    std::vector<std::string> files{"ui/shop.json", "ui/characters.json", "ui/mystery_box.json"};
    int sortingOrder = 25;  // above the menu, below the run's end pages and dialogs

    void Awake() override;
};

// The scene-file readers of the economy pages' components.
void RegisterProgressionComponents();

}  // namespace vel
