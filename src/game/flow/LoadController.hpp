// The loading sequence: build the segment pool while the bar fills, then the play scene.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/vec4.hpp>
#include <string>

namespace vel {

class GameObject;
class Image;

class RunEffectPanel;

class LoadController : public vel::Behaviour<LoadController> {
  public:
    std::string nameSceneLoad = "Play";
    vel::GameObject* poolTerrains = nullptr;
    vel::GameObject* poolOthers = nullptr;
    vel::Image* imgProgress = nullptr;
    glm::vec4 colorStart{1.0f, 0.6f, 0.1f, 1.0f};
    glm::vec4 colorEnd{0.3f, 0.9f, 0.3f, 1.0f};
    vel::GameObject* effectPanel = nullptr;

    LoadController();
    void RemapReferences(const vel::CloneMap& map) override;

    // Begins loading; the scene's opening transition calls it (an animation event).
    void CallStart();
    void CallRun();
    void CheckProgress();
    void NextScene();
};

}  // namespace vel
