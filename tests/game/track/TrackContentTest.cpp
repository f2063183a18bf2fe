// The real segments: what they carry, and how they arm on the real stream.
#include "TrackFixture.hpp"

#include "game/track/BarrierInformation.hpp"
#include "game/track/BonusRoadDown.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/io/Settings.hpp"

#include <set>

namespace vel::test {
namespace {

using ContentTest = TrackTest;

// Reads the game's own content instead of a small track in dir_, so an edit to the track data can
// make these tests fail.
std::shared_ptr<TrackData> Real() {
    return TrackData::Load(vel::DataDir() / "track" / "scenes.json");
}

// Looks at the loaded templates directly: no pool is built and no frame runs, so this checks what
// the data holds and not what gets armed.
TEST_F(ContentTest, SegmentsCarryEveryKindOfBarrierAndPickup) {
    auto data = Real();
    std::set<TypeItems> kinds;
    int hornTrains = 0, skiSides = 0, traps = 0, ramps = 0;
    for (const TrackTemplate& t : data->templates) {
        std::vector<ItemInformation*> items;
        t.object->GetComponentsInChildren(items, true);
        for (auto* i : items) kinds.insert(i->typeItem);
        std::vector<GameBarrierController*> barriers;
        t.object->GetComponentsInChildren(barriers, true);
        for (auto* b : barriers) {
            // A negative speedMove is what marks a train as oncoming. It counts only when it has
            // both horn and lights.
            if (b->speedMove < 0.0f) {
                // An oncoming train honks and lights up.
                EXPECT_TRUE(b->audioHorn) << t.info->codeTerrain;
                EXPECT_TRUE(b->listLights) << t.info->codeTerrain;
                hornTrains += b->audioHorn && b->listLights;
            }
            // A barrier with no BarrierInformation on or below it is counted as a ramp.
            ramps += !b->gameObject().GetComponentInChildren<BarrierInformation>(true);
        }
        std::vector<BarrierInformation*> records;
        t.object->GetComponentsInChildren(records, true);
        for (auto* r : records) skiSides += r->supportSkis;
        std::vector<BonusRoadDown*> pieces;
        t.object->GetComponentsInChildren(pieces, true);
        traps += static_cast<int>(pieces.size());
    }
    // Walks the enum by number from 0 to endTunner, so the kinds must stay contiguous; one added
    // after endTunner would not be checked until this bound moves.
    for (int k = 0; k <= static_cast<int>(TypeItems::endTunner); ++k) {
        EXPECT_TRUE(kinds.count(static_cast<TypeItems>(k))) << "no pickup of kind " << k;
    }
    // The checks in the loop also pass when there is nothing to check, so these totals prove that
    // each sort occurs at least once.
    EXPECT_GT(hornTrains, 0);
    EXPECT_GT(skiSides, 0);
    EXPECT_GT(traps, 0);
    EXPECT_GT(ramps, 0);
}

TEST_F(ContentTest, RocketKeepsShortBarriersAndLowPickupsOffNewSegments) {
    TerrainController* t = BuildTrack(Real());
    Modules::statusGame = StatusGame::play;
    Modules::useRocket = true;
    Modules::speedGame = 1.5f;
    t->numEditSpeed = 24.0f;  // as the play scene has it: new segments come during the flight
    t->ResetTerrain();
    int checked = 0;
    // 1800 frames of 1/60 s are 30 seconds of flight.
    for (int frame = 0; frame < 1800; ++frame) {
        Frames(1);
        // Look at each segment once it is fully armed and still ahead.
        for (vel::GameObject* seg : t->listShowTerrain) {
            const auto* info = seg->GetComponent<TerrainInformation>();
            // While the re-arm is still spread over frames, some contents may show the state of
            // the last placement, so the segment is left for a later frame.
            if (info->startReset) continue;
            for (vel::GameObject* d : info->listDisplays) {
                if (!d->activeInHierarchy()) continue;
                // The limit is strict: a barrier of exactly 3 units fails too, and the first
                // failure ends the test. A low pickup below is only recorded and the run goes on.
                if (auto* b = d->GetComponent<GameBarrierController>()) {
                    ASSERT_GT(b->lengthBarrier, 3.0f) << info->codeTerrain << "/" << d->name();
                }
                if (auto* i = d->GetComponent<ItemInformation>(); i && !i->heightItem) {
                    ADD_FAILURE() << "low pickup armed in flight: " << info->codeTerrain << "/"
                                  << d->name();
                }
                // Counts looks and not objects: a display that stays visible is counted again each
                // frame. Zero would mean the test had checked nothing.
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ContentTest, MenuLeavesThirtyUnitsInFrontOfTheHeroEmpty) {
    TerrainController* t = BuildTrack(Real());
    Modules::statusGame = StatusGame::menu;
    t->ResetTerrain();  // the first segment is armed at once, the others over frames
    // Gives the segments that re-arm over frames time to finish before their contents are
    // measured.
    Frames(10);
    int shownFar = 0;
    for (vel::GameObject* seg : t->listShowTerrain) {
        for (vel::GameObject* d : seg->GetComponent<TerrainInformation>()->listDisplays) {
            if (!d->activeInHierarchy()) continue;
            float nearZ = d->transform().position().z;
            // A barrier is measured at its near edge: one 4 units long at z 40 counts as 38. Other
            // displays are measured at their centre.
            if (auto* b = d->GetComponent<GameBarrierController>()) nearZ -= b->lengthBarrier / 2;
            // World z is compared directly, which takes the hero to stand at z 0.
            EXPECT_GT(nearZ, Modules::rangeTakeOff) << d->name();
            ++shownFar;
        }
    }
    EXPECT_GT(shownFar, 0);
}

}  // namespace
}  // namespace vel::test
