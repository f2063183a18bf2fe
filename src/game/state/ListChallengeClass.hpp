// ListChallengeClass: one challenge letter and the model of its track token.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <string>
#include <utility>

namespace vel {

class ListChallengeClass {
  public:
    ListChallengeClass(std::string value, vel::GameObject* model)
        : value(std::move(value)), model(model) {}

    std::string value;                 // one letter
    vel::GameObject* model = nullptr;  // template of the token on the track
};

}  // namespace vel
