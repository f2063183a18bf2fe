// Builds the segment pool during loading: one copy per physics step, so the bar fills.
#pragma once

#include "game/state/ListCodeTerrain.hpp"
#include "game/state/ListUseTerrain.hpp"
#include "platform/core/Component.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vel {

class GameObject;

class TrackData;

class CreatePoolTerrains : public vel::Behaviour<CreatePoolTerrains> {
  public:
    std::vector<const vel::GameObject*> listTypeTerrain;  // every segment template
    std::vector<ListCodeTerrain> listSceneTerrain;        // one code list per scene
    std::vector<ListUseTerrain> listUseTerrain;           // one built pool per scene
    int totalObject = 0;
    int runTime = 0;
    bool mesStart = false;
    int indexI = 0;
    int indexJ = 0;
    std::vector<vel::GameObject*> listTerrainNow;

    void Awake() override;
    void FixedUpdate() override;
    // Takes the templates and scene lists of `data` (kept alive by the builder).
    void SetContent(std::shared_ptr<const TrackData> data);
    [[nodiscard]] const std::shared_ptr<const TrackData>& content() const { return content_; }
    // Begins building; one entry per physics step from now on. The pool is built once
    // per process: a second call while building or after it is ignored.
    void CallStart();
    // Entries built / entries to build, in 0..1; 1.0 when there is nothing to build.
    [[nodiscard]] float GetPercent() const;
    [[nodiscard]] bool done() const { return mesStart && runTime >= totalObject; }
    // The flight height of the track content on Modules::poolTerrains, or `fallback` when
    // there is none (a test without track content).
    [[nodiscard]] static float FlightHeight(float fallback);

  private:
    void BuildOne();
    void CloseScenesUpTo();
    std::shared_ptr<const TrackData> content_;
};

}  // namespace vel
