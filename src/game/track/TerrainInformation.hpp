// TerrainInformation: a track segment's stream data and the re-arming of its contents.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace vel {

class TerrainInformation : public vel::Behaviour<TerrainInformation> {
  public:
    std::string codeTerrain = "A00";
    float lengthTerrain = 5.0f;
    std::vector<std::string> listTerrainRan;  // codes that may stand in for this one
    int percentRan = 0;
    bool supportMenu = true;                     // may stand behind the main menu after a restore
    vel::GameObject* objectTwoSide = nullptr;    // scenery hidden at the lowest setting
    vel::GameObject* containDisplays = nullptr;  // children: displays
    vel::GameObject* containInsteads = nullptr;  // children: substitutes
    vel::GameObject* coinDisplays = nullptr;     // grandchildren: displays (coin rows)
    vel::GameObject* coinInsteads = nullptr;     // grandchildren: substitutes (coin rows)
    std::vector<vel::GameObject*> listObjectChilds;
    // Called once a placed segment has armed all its displays (the daily goal tokens
    // take their places on it).
    static inline std::function<void(TerrainInformation&)> onArmed;

    // Built once per pool copy by GetStart.
    std::vector<vel::GameObject*> listDisplays;
    std::vector<vel::GameObject*> listInsteads;
    std::vector<glm::vec3> listOriginPointDisplays;
    std::vector<glm::vec3> listOriginPointInsteads;
    int runReset = 0;
    int typeReset = 0;  // 0 substitutes, 1 displays
    bool startReset = false;
    int handelPerTime = 10;
    // Set for the segments a run starts on: their barriers stay down for this placement,
    // so a new run never begins in front of the obstacle that ended the last one.
    bool clearOfBarriers = false;

    // Collects displays and substitutes and records where they stand.
    void GetStart();
    // Each placement: two-sided scenery, then re-arm at once or over the next frames.
    void Restart(bool handleSafe);
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    void ArmDisplay(vel::GameObject& display) const;
};

}  // namespace vel
