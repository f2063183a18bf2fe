// TrackData: the segment templates and scene code lists read from data/track.
//
// data/track/scenes.json:
//   {"segments": "segments",                  folder of template files, beside this file
//    "maxShowTerrainFront": 4, "maxShowTerrainBack": 4,   segments kept on show
//    "listIndexScenesNormal": [0, 1, 2], "listIndexScenesBonus": [3],
//    "flightHeight": 20,                      every flight's height and the airborne lines'

//    "scenes": [{"name": "Harbour", "codes": ["A00", "A01", ...],
//                "look": {render settings: sky, haze, fog, ambient}}, ...]}
// Each template file is a scene data file whose root objects carry a TerrainInformation.
#pragma once

#include "game/state/ListCodeTerrain.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/RenderSettings.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TerrainInformation;

struct TrackTemplate {
    std::unique_ptr<vel::GameObject> object;
    TerrainInformation* info = nullptr;
    std::string file;  // where it was read, for messages
    std::string path;  // JSON path of its root inside that file
};

class TrackData {
  public:
    std::string file;  // the scenes file
    std::vector<TrackTemplate> templates;
    std::vector<ListCodeTerrain> scenes;
    std::vector<std::string> sceneNames;
    // Each scene's look (sky, haze, fog, ambient light), taken on when the track enters
    // it; none keeps the look on show.
    std::vector<std::optional<vel::RenderSettings>> looks;
    std::vector<int> listIndexScenesNormal;
    std::vector<int> listIndexScenesBonus;
    int maxShowTerrainFront = 4;
    int maxShowTerrainBack = 4;
    // The one height of the flights (rocket, trampoline, cable ride, head start) and of the
    // airborne coin lines laid for them, so the two always meet.
    float flightHeight = 20.0f;

    // Reads the scenes file and every template file of its folder (sorted by name).
    // Throws vel::DataError naming the file and the path inside it. The segment's
    // component types must be registered (RegisterTrackComponents).
    static std::shared_ptr<TrackData> Read(const std::filesystem::path& scenesFile);
    // Read, then the content checks of TrackValidator; every problem in one DataError.
    static std::shared_ptr<TrackData> Load(const std::filesystem::path& scenesFile);
    // The default content: data/track/scenes.json.
    [[nodiscard]] static std::filesystem::path DefaultFile();

    // First template with this code, or null.
    [[nodiscard]] const TrackTemplate* Find(const std::string& code) const;
};

}  // namespace vel
