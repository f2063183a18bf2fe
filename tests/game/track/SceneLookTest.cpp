// Each scene's look (sky, haze, fog, ambient) goes on with the scene, and the districts of
// the shipped track differ in look and in where their power-ups stand.
#include "TrackFixture.hpp"

#include "game/track/ItemInformation.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/RenderSettings.hpp"

#include <cmath>
#include <map>
#include <set>

namespace vel::test {
namespace {

// Checks how a scene's look reaches the global render settings, how bad looks are rejected, and
// what the shipped track data holds. The first two tests write a two-scene track file, build the
// terrain from it, enter play and reset the terrain, then switch to scene 1 and read the settings.
// The third only parses files, and the last only inspects loaded data, without building a terrain.
// Render settings are global state, so they are reset after each test.
class SceneLookTest : public TrackTest {
  protected:
    void TearDown() override {
        vel::RenderSettings::Reset();
        TrackTest::TearDown();
    }
    // The small track of two scenes, each with the look given (null for none).
    std::filesystem::path WriteWithLooks(const vel::Json& look0, const vel::Json& look1) {
        const auto file =
            WriteTrack({{"A"}, {"B"}}, {{"A", "A", "A", "A", "A"}, {"B", "B", "B", "B", "B"}});
        // The track is first written without these looks, then parsed, patched and written back to
        // the same path. A null argument adds no "look" key at all, which is how a scene without a
        // look is made.
        vel::Json doc = vel::Json::parse(std::ifstream(file));
        if (!look0.is_null()) doc["scenes"][0]["look"] = look0;
        if (!look1.is_null()) doc["scenes"][1]["look"] = look1;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a caller loads it.
        std::ofstream(file) << doc.dump(1);
        return file;
    }
};

TEST_F(SceneLookTest, TheSceneFeedingTheStreamSetsTheSkyAndFogButNotThePlayersBend) {
    const vel::Json harbour = {{"sky", true}, {"skyTop", "#3d9cf0"}, {"fogEnd", 70}};
    const vel::Json market = {
        {"sky", true}, {"skyTop", "#5b4bc4"}, {"fogStart", 20}, {"fogEnd", 60}};
    TerrainController* t = BuildTrack(TrackData::Load(WriteWithLooks(harbour, market)));
    vel::RenderSettings::Get().curvedWorld = true;  // the player's setting
    Modules::statusGame = StatusGame::play;
    t->ResetTerrain();
    // A reference to the live settings, so the checks after SetNewScene see the new values without
    // fetching again.
    const auto& rs = vel::RenderSettings::Get();
    EXPECT_TRUE(rs.sky);
    EXPECT_NEAR(rs.skyTop.b, 0xf0 / 255.0f, 1e-3f);
    EXPECT_EQ(rs.fogEnd, 70.0f);
    t->SetNewScene(1);
    // 0x5b is 91, about 0.357 as a channel; the first scene's red, 0x3d, is about 0.239, so a sky
    // left unchanged would fail here.
    EXPECT_NEAR(rs.skyTop.r, 0x5b / 255.0f, 1e-3f);
    EXPECT_EQ(rs.fogStart, 20.0f);
    EXPECT_EQ(rs.fogEnd, 60.0f);
    EXPECT_TRUE(rs.curvedWorld) << "the bend is the player's, not the scene's";
}

TEST_F(SceneLookTest, ASceneWithoutALookKeepsTheOneOnShow) {
    TerrainController* t = BuildTrack(TrackData::Load(WriteWithLooks({{"fogEnd", 55}}, nullptr)));
    Modules::statusGame = StatusGame::play;
    t->ResetTerrain();
    t->SetNewScene(1);
    EXPECT_EQ(vel::RenderSettings::Get().fogEnd, 55.0f);
}

TEST_F(SceneLookTest, ABadLookIsRefusedWithItsFileAndPath) {
    struct Case {
        vel::Json look;
        std::string where;
    };
    // Each look has a single fault and sits on scene 1, hence the index in each path. For the fog
    // pair, 40 lies below the start of 80 and the error must point at fogEnd.
    for (const Case& c : {Case{{{"skyTopp", "#ffffff"}}, "/scenes/1/look/skyTopp"},
                          Case{{{"fogStart", 80}, {"fogEnd", 40}}, "/scenes/1/look/fogEnd"},
                          Case{{{"skyTop", "blue"}}, "/scenes/1/look/skyTop"},
                          Case{{{"hazeHeight", 0}}, "/scenes/1/look/hazeHeight"}}) {
        const auto file = WriteWithLooks(nullptr, c.look);
        try {
            (void)TrackData::Read(file);
            // Reached only when Read did not throw; the loop still goes on to the other cases.
            ADD_FAILURE() << "accepted " << c.look;
        } catch (const vel::DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.where), std::string::npos) << what;
        }
    }
}

TEST_F(SceneLookTest, ShippedDistrictsEachHaveTheirSkyAndPowerUpsInEveryLane) {
    auto data = TrackData::Load(vel::DataDir() / "track" / "scenes.json");
    std::set<std::vector<float>> skies;
    for (int scene : data->listIndexScenesNormal) {
        const auto& look = data->looks.at(size_t(scene));
        ASSERT_TRUE(look) << data->sceneNames[size_t(scene)] << " has no look";
        EXPECT_TRUE(look->sky);
        // Two skies count as the same when their top colour and the red of their horizon match, so
        // a difference only in the horizon's green or blue would not count.
        skies.insert({look->skyTop.r, look->skyTop.g, look->skyTop.b, look->skyHorizon.r});
    }
    EXPECT_EQ(skies.size(), data->listIndexScenesNormal.size()) << "every district its own sky";

    // Lanes that hold a power-up, per district (the first letter of the segment code).
    const std::set<TypeItems> powers = {
        TypeItems::sneaker,    TypeItems::magnet,    TypeItems::jetpack,
        TypeItems::trampoline, TypeItems::xpoint,    TypeItems::hoverboard,
        TypeItems::mysteryBox, TypeItems::hoverbike, TypeItems::balloon};
    std::map<char, std::map<TypeItems, std::set<int>>> lanes;
    for (const TrackTemplate& t : data->templates) {
        std::vector<ItemInformation*> items;
        t.object->GetComponentsInChildren(items, true);
        for (ItemInformation* i : items) {
            if (!powers.count(i->typeItem)) continue;
            // Lanes are 5 units apart: x of -5, 0 and 5 give -1, 0 and 1, and rounding absorbs
            // small offsets.
            const int lane = int(std::lround(i->gameObject().transform().localPosition().x / 5.0f));
            lanes[t.info->codeTerrain[0]][i->typeItem].insert(lane);
        }
    }
    for (char district : {'A', 'B', 'C'}) {
        std::set<int> all;
        int spread = 0;  // power-ups found in more than one lane
        for (const auto& [kind, in] : lanes[district]) {
            all.insert(in.begin(), in.end());
            spread += in.size() > 1;
        }
        // An exact match, so a power-up outside the three lanes fails as surely as an empty lane.
        EXPECT_EQ(all, (std::set<int>{-1, 0, 1})) << district;
        EXPECT_GE(spread, 3) << district << ": most power-ups stand in one lane only";
    }
    // The same later layout puts its power-up elsewhere in another district.
    EXPECT_NE(lanes['A'][TypeItems::sneaker], lanes['B'][TypeItems::sneaker]);
}

}  // namespace
}  // namespace vel::test
