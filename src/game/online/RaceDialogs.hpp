// RaceDialogs: puts the race's dialogs and panels (data/ui/race*.json) into the play scene,
// with the race controller, the race camera and the online button's handler.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class RaceDialogs : public vel::Behaviour<RaceDialogs> {
  public:
    // Layout files under data/: one root each, whose children are the dialogs.
    std::vector<std::string> files{"ui/race_find.json", "ui/race_rooms.json",
                                   "ui/race_result.json"};
    int sortingOrder = 40;  // above the menu and the run's panels
    // When set, the click of this control (the menu's "ButtonOnline") opens the quick
    // match; leave empty when the menu page wires the button itself.
    std::string onlineButton;

    // The dialogs made, by object name.
    [[nodiscard]] vel::GameObject* Dialog(const std::string& name) const;

    void Awake() override;
    void Start() override;

  private:
    std::vector<vel::GameObject*> made_;
};

}  // namespace vel
