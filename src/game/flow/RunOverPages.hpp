// RunOverPages: puts the run's end pages and dialogs (data/ui/run_over.json) into the
// play scene — save me, pause and its countdown, not enough keys, welcome bonus, new high
// score, results with their popups, the in-run banners and progress panel templates —
// and hands them to the main page and to Modules.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class RunOverPages : public vel::Behaviour<RunOverPages> {
  public:
    std::string file = "ui/run_over.json";
    int sortingOrder = 30;  // above the menu and the run's panels, below the race dialogs

    void Awake() override;
};

}  // namespace vel
