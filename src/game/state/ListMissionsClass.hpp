// ListMissionsClass: one mission item kind — its icon and its track token model.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <utility>

namespace vel {

class ListMissionsClass {
  public:
    ListMissionsClass(SpritePtr icon, vel::GameObject* model)
        : icon(std::move(icon)), model(model) {}

    SpritePtr icon;                    // dialog and heads-up icon
    vel::GameObject* model = nullptr;  // template of the token on the track
};

}  // namespace vel
