// Placing a segment puts its contents back and re-arms them, at once or over frames.
#include "TrackFixture.hpp"

#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/SceneData.hpp"

namespace vel::test {
namespace {

// A fence that never shows (its coins stand in), a fence that always shows, and a
// coin row; positions are local to the segment.
constexpr const char* kSegment = R"({"objects": [{"name": "T0",
  "components": [{"type": "TerrainInformation", "codeTerrain": "T0", "lengthTerrain": 30,
    "containDisplays": "@T0/Displays", "containInsteads": "@T0/Insteads",
    "coinDisplays": "@T0/CoinDisplays", "coinInsteads": "@T0/CoinInsteads", "objectTwoSide": "@T0/Side"}],
  "children": [
    {"name": "Side"},
    {"name": "Displays", "children": [
      {"name": "Never", "position": [-5, 0, 10], "components": [{"type": "GameBarrierController",
        "lengthBarrier": 1, "percentShow": 0, "objectOther": "@T0/Insteads/Coins"}]},
      {"name": "Always", "position": [0, 0, 10], "components": [{"type": "GameBarrierController",
        "lengthBarrier": 1, "percentShow": 100}]}]},
    {"name": "Insteads", "children": [
      {"name": "Coins", "position": [-5, 1, 8], "children": [
        {"name": "C0", "components": [{"type": "ItemInformation"}]},
        {"name": "C1", "components": [{"type": "ItemInformation"}]}]}]},
    {"name": "CoinDisplays", "children": [{"name": "Row", "children": [
      {"name": "C0", "position": [0, 1, 0], "components": [{"type": "ItemInformation"}]}]}]},
    {"name": "CoinInsteads"}]}]})";

// Runs one hand-written segment on its own, without pool or controller, so each test decides
// itself when the segment is placed and re-armed.
class SegmentTest : public TrackTest {
  protected:
    // Loads the segment, copies it and gathers its lists through GetStart, which the tests read
    // straight after. The caller must create dir_ first, since SetUp only removes it and opening
    // the file for writing makes no folder.
    TerrainInformation* Place() {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the next line reads it.
        std::ofstream(dir_ / "t0.json") << kSegment;
        templates_ = vel::SceneReader::LoadTemplates(dir_ / "t0.json");
        vel::GameObject* copy = vel::Instantiate(*templates_[0], nullptr);
        auto* info = copy->GetComponent<TerrainInformation>();
        info->GetStart();
        // The fences sit at local z 10, so they stand at world z 50, and a length of 1 puts their
        // near edge at 49.5.
        copy->transform().setPosition({0, 0, 40});  // well ahead of the hero
        return info;
    }
    // The path is relative to the segment's root and must exist, because the result is
    // dereferenced at once.
    static vel::GameObject* At(TerrainInformation* info, const char* path) {
        return &info->transform().Find(path)->gameObject();
    }
    // Held by the fixture so that the templates outlive Place(); they go only after TearDown has
    // reset the engine.
    std::vector<std::unique_ptr<vel::GameObject>> templates_;
};

TEST_F(SegmentTest, SubstituteShownByADisplayStaysAfterEitherRearm) {
    std::filesystem::create_directories(dir_);
    TerrainInformation* info = Place();
    ASSERT_EQ(info->listDisplays.size(), 3u);  // two fences and the row's coin
    // The group "Coins" counts as one entry; its two coins are not listed separately.
    ASSERT_EQ(info->listInsteads.size(), 1u);
    Modules::statusGame = StatusGame::play;
    vel::GameObject* never = At(info, "Displays/Never");
    vel::GameObject* always = At(info, "Displays/Always");
    vel::GameObject* coins = At(info, "Insteads/Coins");
    vel::GameObject* rowCoin = At(info, "CoinDisplays/Row/C0");

    // The second pass uses the same copy, so the leftovers are set up anew each time; otherwise it
    // could pass on what the first one left showing.
    for (bool spread : {false, true}) {
        SCOPED_TRACE(spread);
        // Last time's leftovers: things moved and hidden.
        always->transform().setLocalPosition({0, 5, 0});
        rowCoin->SetActive(false);
        // The substitute starts hidden, so only the fence with percentShow 0 giving way to its
        // objectOther can explain it showing below.
        coins->SetActive(false);
        info->Restart(spread);
        if (spread) {
            EXPECT_TRUE(info->startReset);
            EXPECT_FALSE(rowCoin->activeSelf());  // not re-armed yet
            // Three frames must be enough to finish the spread re-arm of this small segment;
            // startReset turning false marks the end.
            Frames(3);
            EXPECT_FALSE(info->startReset);
        }
        EXPECT_FALSE(never->activeSelf());
        EXPECT_TRUE(coins->activeSelf());
        // activeSelf looks at an object's own flag only, so the coin inside the group is checked
        // apart from the group.
        EXPECT_TRUE(coins->transform().GetChild(1)->gameObject().activeSelf());
        EXPECT_TRUE(always->activeSelf());
        EXPECT_TRUE(always->GetComponent<GameBarrierController>()->startNow);
        EXPECT_EQ(always->transform().localPosition(), glm::vec3(0, 0, 10));
        EXPECT_TRUE(rowCoin->activeSelf());
        EXPECT_TRUE(rowCoin->GetComponent<ItemInformation>()->startNow);
    }
}

// Uses the fence with percentShow 100, so when it hides, the tutorial or the distance is the cause
// and not a draw.
TEST_F(SegmentTest, NothingShowsInTheTutorialOrCloseInFrontInTheMenu) {
    std::filesystem::create_directories(dir_);
    TerrainInformation* info = Place();
    vel::GameObject* always = At(info, "Displays/Always");
    Modules::gameGuide = "YES";
    Modules::statusGame = StatusGame::play;
    info->Restart(false);
    EXPECT_FALSE(always->activeSelf());
    // In the menu: 40 + 10 - 0.5 ahead shows; moved to within 30 units it hides.
    Modules::gameGuide = "NO";
    Modules::statusGame = StatusGame::menu;
    info->Restart(false);
    EXPECT_TRUE(always->activeSelf());
    // Now the near edge is at 15 + 10 - 0.5 = 24.5, inside the 30 units kept free.
    info->transform().setPosition({0, 0, 15});
    info->Restart(false);
    EXPECT_FALSE(always->activeSelf());
    // The lowest graphics setting hides the two-sided scenery.
    Modules::reducedEffect = 2;
    // The setting is changed between placements, so the segment is restarted before the scenery is
    // looked at.
    info->Restart(false);
    EXPECT_FALSE(At(info, "Side")->activeSelf());
}

}  // namespace
}  // namespace vel::test
