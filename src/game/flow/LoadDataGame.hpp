// The loading scene's first object: process settings and every stored value loaded.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class GameObject;

class LoadDataGame : public vel::Behaviour<LoadDataGame> {
  public:
    // The object holding the game's shared resources.
    vel::GameObject* listResources = nullptr;

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override {
        listResources = map.Map(listResources);
    }
};

}  // namespace vel
