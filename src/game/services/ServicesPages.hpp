// ServicesPages: puts the ads', reminder's and share's pages into the play scene
// (data/ui/services.json) — the free-key and free-hoverboard boxes, the share dialog, the
// 200-coin popup and its menu button, the full-screen ad page and the reminder — and
// hands them to the main page.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class ServicesPages : public vel::Behaviour<ServicesPages> {
  public:
    std::string file = "ui/services.json";
    int sortingOrder = 60;  // above the race dialogs: the ad page covers everything

    void Awake() override;
};

// The component types of this folder, for scene files.
void RegisterServicesComponents();

}  // namespace vel
