// ListUseTerrain: the built segment pool of one track scene.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <utility>
#include <vector>

namespace vel {

class ListUseTerrain {
  public:
    explicit ListUseTerrain(std::vector<vel::GameObject*> listTerrain = {})
        : listTerrain(std::move(listTerrain)) {}

    std::vector<vel::GameObject*> listTerrain;
};

}  // namespace vel
