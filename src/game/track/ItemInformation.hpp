// ItemInformation: a pickup or trigger on a segment, and its arming when the segment is placed.
#pragma once

#include "game/state/TypeItems.hpp"
#include "platform/core/Component.hpp"

#include <string>

namespace vd {

class ItemInformation : public vel::Behaviour<ItemInformation> {
  public:
    TypeItems typeItem = TypeItems::coin;
    int percentShow = 100;
    vel::GameObject* objectOther = nullptr;
    vel::GameObject* pointFllow = nullptr;
    vel::GameObject* meshShow = nullptr;
    float speedRotate = 50.0f;  // degrees per second about the vertical axis
    bool heightItem = false;    // taken while flying or jumping high
    std::string valueText;
    int indexText = -1;
    bool checkShowItems = false;
    bool startNow = false;

    // The arming decision: stays and goes live, gives way to objectOther, or hides.
    void CallStart();
    // Taken or given up: no longer live, model back upright.
    void ResetItem();
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vd
