// Segment pool builder.
#include "game/track/CreatePoolTerrains.hpp"

#include "game/state/Modules.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackData.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"

namespace vel {

// Turns the scene lists of the track content into pools of inactive segment copies, spread over
// physics steps. SetContent must come first, because CallStart sizes the work from the scene lists
// it fills; FixedUpdate then builds one entry per step. The pair indexI and indexJ marks the next
// entry to build, while runTime against totalObject decides the progress and the end.
void CreatePoolTerrains::Awake() {
    // The pool is made once per process and kept across the switch to the play scene.
    if (!gameObject().parent()) vel::DontDestroyOnLoad(&gameObject());
}

float CreatePoolTerrains::FlightHeight(float fallback) {
    const auto* pool =
        Modules::poolTerrains ? Modules::poolTerrains->GetComponent<CreatePoolTerrains>() : nullptr;
    return pool && pool->content() ? pool->content()->flightHeight : fallback;
}

void CreatePoolTerrains::SetContent(std::shared_ptr<const TrackData> data) {
    // listTypeTerrain holds raw pointers into the templates, so content_ has to own the data for
    // as long as they are used.
    content_ = std::move(data);
    listTypeTerrain.clear();
    listSceneTerrain.clear();
    if (!content_) return;
    for (const TrackTemplate& t : content_->templates) listTypeTerrain.push_back(t.object.get());
    listSceneTerrain = content_->scenes;
}

void CreatePoolTerrains::CallStart() {
    if (mesStart) {
        vel::log::Warn("Track", "segment pool already started; not building it twice");
        return;
    }
    indexI = 0;
    indexJ = 0;
    runTime = 0;
    totalObject = 0;
    listTerrainNow.clear();
    listUseTerrain.clear();
    for (const ListCodeTerrain& s : listSceneTerrain)
        totalObject += static_cast<int>(s.listTerrain.size());
    mesStart = true;
    // Empty scenes get their (empty) pools now, so scene numbers and pools line up.
    CloseScenesUpTo();
    vel::log::Info("Track", "building the segment pool: {} copies in {} scenes", totalObject,
                   listSceneTerrain.size());
}

void CreatePoolTerrains::CloseScenesUpTo() {
    // This is a loop because empty scenes can follow a finished one. With list sizes 2, 0 and 3,
    // the second copy closes scenes 0 and 1 and leaves indexI at 2.
    while (indexI < static_cast<int>(listSceneTerrain.size()) &&
           indexJ >= static_cast<int>(listSceneTerrain[indexI].listTerrain.size())) {
        listUseTerrain.emplace_back(std::move(listTerrainNow));
        // A moved-from vector has no promised contents, so it is emptied explicitly before the
        // next scene.
        listTerrainNow.clear();
        ++indexI;
        indexJ = 0;
    }
}

void CreatePoolTerrains::BuildOne() {
    const std::string& code = listSceneTerrain[indexI].listTerrain[indexJ];
    vel::GameObject* entry = nullptr;
    for (const vel::GameObject* t : listTypeTerrain) {
        const auto* info = t->GetComponent<TerrainInformation>();
        if (info && info->codeTerrain == code) {
            entry = vel::Instantiate(*t, &transform());
            if (auto* copy = entry->GetComponent<TerrainInformation>()) copy->GetStart();
            entry->SetActive(false);
            break;
        }
    }
    if (!entry)
        vel::log::Error("Track", "scene {} position {}: no segment template \"{}\"", indexI, indexJ,
                        code);
    // A missing template still takes its slot, as null, so positions keep matching the scene list
    // and runTime can reach totalObject. Users of the pool must expect null entries.
    listTerrainNow.push_back(entry);
    ++runTime;
    ++indexJ;
    CloseScenesUpTo();
}

void CreatePoolTerrains::FixedUpdate() {
    if (!mesStart || runTime >= totalObject) return;
    BuildOne();
    if (runTime >= totalObject) vel::log::Info("Track", "segment pool ready: {} copies", runTime);
}

float CreatePoolTerrains::GetPercent() const {
    if (totalObject <= 0) return mesStart ? 1.0f : 0.0f;
    return static_cast<float>(runTime) / static_cast<float>(totalObject);
}

}  // namespace vel
