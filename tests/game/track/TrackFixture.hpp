// A clean engine and game state with the track's component types, a small track
// written on the fly, and the built pool of any track content.
#pragma once

#include "game/state/Modules.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackComponents.hpp"
#include "game/track/TrackData.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/io/Json.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vel::test {

// One template of the small track: length, alternatives and their chance.
struct MiniSegment {
    // Serves as object name, as codeTerrain and as the root of the "@" paths, so it must be unique
    // within a track.
    std::string code;
    float length = 10.0f;
    std::vector<std::string> alts;
    // Written only when alts is not empty; without alternatives the value has no effect.
    int percent = 0;
    bool menu = true;
};

// Each test starts from a reset engine and default game state. A test may call TearDown and then
// SetUp in its own body to start afresh; keep them paired, as the framework calls TearDown once
// more at the end.
class TrackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running in parallel apart, and the counter gives each
        // SetUp within one process its own folder.
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("vd-track-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears what an earlier process with the same id may have left. The folder itself is not
        // created here.
        std::filesystem::remove_all(dir_);
        vel::Engine::Get().Reset();
        Modules::ResetToDefaults();
        // With "YES" the tutorial would be on, where nothing scores and no barrier shows.
        Modules::gameGuide = "NO";
        vel::Random::Seed(11);
        // Must come before any content is loaded, since the JSON names its components by type.
        RegisterTrackComponents();
    }
    void TearDown() override {
        vel::Engine::Get().Reset();
        Modules::ResetToDefaults();
        std::filesystem::remove_all(dir_);
    }

    // Each call to Frame advances the engine by dt seconds, so n frames cover n * dt: 60 at the
    // default make one second.
    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) vel::Engine::Get().Frame(dt);
    }

    // Writes a track folder; returns its scenes file.
    std::filesystem::path WriteTrack(const std::vector<MiniSegment>& segs,
                                     const std::vector<std::vector<std::string>>& scenes,
                                     std::vector<int> normal = {0, 1},
                                     std::vector<int> bonus = {}) {
        std::filesystem::create_directories(dir_ / "segments");
        vel::Json objects = vel::Json::array();
        for (const MiniSegment& s : segs) {
            vel::Json info = {{"type", "TerrainInformation"},
                              {"codeTerrain", s.code},
                              {"lengthTerrain", s.length},
                              {"supportMenu", s.menu},
                              {"coinDisplays", "@" + s.code + "/Coins"},
                              {"coinInsteads", "@" + s.code + "/CoinsInstead"}};
            // A segment without alternatives gets neither key, so it loads with the defaults for
            // both.
            if (!s.alts.empty()) {
                info["listTerrainRan"] = s.alts;
                info["percentRan"] = s.percent;
            }
            // The braces nest into lists: one component, and two empty children that the "@" paths
            // above point to.
            objects.push_back({{"name", s.code},
                               {"components", {info}},
                               {"children", {{{"name", "Coins"}}, {{"name", "CoinsInstead"}}}}});
        }
        std::ofstream(dir_ / "segments" / "mini.json") << vel::Json{{"objects", objects}}.dump(1);
        vel::Json sc = vel::Json::array();
        for (size_t i = 0; i < scenes.size(); ++i) {
            // Scenes are named by index, so scene "S0" has nothing to do with a segment of code
            // "S0".
            sc.push_back({{"name", "S" + std::to_string(i)}, {"codes", scenes[i]}});
        }
        const auto file = dir_ / "scenes.json";
        // normal and bonus hold indices into scenes; a caller with fewer than two scenes must pass
        // its own normal list.
        std::ofstream(file) << vel::Json{{"segments", "segments"},
                                         {"maxShowTerrainFront", 4},
                                         {"maxShowTerrainBack", 4},
                                         {"listIndexScenesNormal", normal},
                                         {"listIndexScenesBonus", bonus},
                                         {"scenes", sc}}
                                   .dump(1);
        return file;
    }

    // Builds the pool over physics steps (as loading does) and a controller on a camera.
    TerrainController* BuildTrack(std::shared_ptr<const TrackData> data) {
        data_ = std::move(data);
        vel::GameObject* pool = vel::GameObject::Create("PoolTerrains");
        builder_ = pool->AddComponent<CreatePoolTerrains>();
        builder_->SetContent(data_);
        builder_->CallStart();
        // The pool grows by one copy per physics step, and 0.02 s makes one step per frame: two
        // scenes of five codes take ten frames. The guard turns a build that never ends into a
        // failed check instead of a hang.
        for (int guard = 0; !builder_->done() && guard < 10000; ++guard) Frames(1, 0.02);
        EXPECT_TRUE(builder_->done());
        // Set before the controller exists, because its Start runs in the frame below and needs
        // the pool in place.
        Modules::poolTerrains = pool;
        vel::GameObject* cam = vel::GameObject::Create("Main Camera");
        auto* t = cam->AddComponent<TerrainController>();
        Frames(1);  // Start
        return t;
    }

    // Codes come in the list's order, front segment first, and name the variant really laid.
    static std::vector<std::string> ShownCodes(const TerrainController& t) {
        std::vector<std::string> out;
        for (auto* g : t.listShowTerrain)
            out.push_back(g->GetComponent<TerrainInformation>()->codeTerrain);
        return out;
    }
    // Consecutive segments touch: the distance of two centres is half of both lengths.
    static void ExpectNoGaps(const TerrainController& t) {
        // Starts at the second segment, so an empty list or a single segment passes.
        for (size_t i = 1; i < t.listShowTerrain.size(); ++i) {
            auto* a = t.listShowTerrain[i - 1];
            auto* b = t.listShowTerrain[i];
            const float want = (a->GetComponent<TerrainInformation>()->lengthTerrain +
                                b->GetComponent<TerrainInformation>()->lengthTerrain) /
                               2.0f;
            // The absolute value lets this serve bonus scenes too, which are laid towards negative
            // z. Lengths 10 and 20 must be 15 apart. A failed ASSERT leaves only this helper; the
            // calling test continues.
            ASSERT_NEAR(std::abs(b->transform().position().z - a->transform().position().z), want,
                        1e-3)
                << "between " << i - 1 << " and " << i;
        }
    }

    std::filesystem::path dir_;
    std::shared_ptr<const TrackData> data_;
    // Set by BuildTrack and not owned here; it stays null in tests that make their own pool or
    // need none.
    CreatePoolTerrains* builder_ = nullptr;
};

}  // namespace vel::test
