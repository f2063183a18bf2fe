// The chaser from its data on the real frame loop: the delayed replay of the hero, the
// depth moves after a stumble and back, its visibility, the catch and its end clips.
#include "RunnerFixture.hpp"

#include "game/runner/EnemyController.hpp"

namespace vel::test {
namespace {

// Runs the chaser behind a started hero and watches its depth, visibility and clips. Begin starts
// the run first, then spawns the chaser and restarts it with distanceEnemy at 1, so each test that
// uses it begins with the chaser near. That shared field links the two: 1 is near, 2 is far and 0
// is caught. Stumbles lower it, time raises it again, and the chaser answers with moves along z,
// often a frame later, so tests run frames before they check.
class ChaserTest : public RunnerTest {
  protected:
    EnemyController& Begin() {
        StartRun();
        chaser_ = Spawn("characters/chaser.json")->GetComponent<EnemyController>();
        Modules::distanceEnemy = 1;
        chaser_->ReStart(false);
        return *chaser_;
    }
    [[nodiscard]] float Z() const { return chaser_->transform().position().z; }
    EnemyController* chaser_ = nullptr;
};

TEST_F(ChaserTest, StartsNearThenDropsBackAndHidesOnArrival) {
    EnemyController& e = Begin();
    EXPECT_FLOAT_EQ(Z(), e.pointZNear);
    EXPECT_TRUE(e.MeshShown());
    EXPECT_EQ(e.aniEnemy->currentClip(), "Run");
    Seconds(static_cast<float>(Modules::timeFarEnemy) + 0.05f);
    ASSERT_EQ(Modules::distanceEnemy, 2);
    EXPECT_TRUE(e.mesMoveNearFar);
    EXPECT_TRUE(e.MeshShown()) << "seen while it drops back";
    // At 11.7 units a second this is about 2.3 of the 22.5 units, so the chaser must be strictly
    // between its two points.
    Seconds(0.2f);
    EXPECT_LT(Z(), e.pointZNear);
    EXPECT_GT(Z(), e.pointZFar);
    // 15 x 0.78 units per second over 22.5 units: under two seconds.
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(Z(), e.pointZFar);
    EXPECT_FALSE(e.MeshShown());
}

TEST_F(ChaserTest, ClosesInAfterAStumbleAndDropsBackAgain) {
    EnemyController& e = Begin();
    Modules::distanceEnemy = 2;
    // Puts the chaser at the far point without waiting for the drop back, so that the stumble
    // below starts from a hidden chaser.
    e.SetNearFarPoint(true);
    Frames(1);
    ASSERT_FALSE(e.MeshShown());
    hero_->ColliderObjectSlowSpeed();
    ASSERT_EQ(Modules::distanceEnemy, 1);
    Frames(1);
    EXPECT_TRUE(e.MeshShown()) << "shown at once, before it has come near";
    EXPECT_EQ(e.pointFinalMove, e.pointZNear);
    Seconds(2.5f);
    EXPECT_FLOAT_EQ(Z(), e.pointZNear);
    // Together with the 2.5 seconds above, this ends about 2.5 seconds after the near time ran
    // out, more than the 1.9 or so that the way back takes.
    Seconds(static_cast<float>(Modules::timeFarEnemy));
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_FALSE(e.MeshShown());
    EXPECT_FLOAT_EQ(Z(), e.pointZFar);
}

TEST_F(ChaserTest, TurnsRoundWhenCalledBackWhileDroppingBack) {
    EnemyController& e = Begin();
    // Half a second into the drop back the chaser has covered about 6 of 22.5 units, so it is
    // still moving when it is called back.
    Seconds(static_cast<float>(Modules::timeFarEnemy) + 0.5f);
    ASSERT_TRUE(e.mesMoveNearFar);
    const float z = Z();
    Modules::distanceEnemy = 1;
    Frames(1);
    EXPECT_EQ(e.sightCheckMove, 1);
    Frames(5);
    EXPECT_GT(Z(), z);
    EXPECT_TRUE(e.MeshShown());
}

TEST_F(ChaserTest, ReplaysTheHerosLaneNineStepsLate) {
    EnemyController& e = Begin();
    const float startX = e.transform().position().x;
    hero_->MoveRight(true);
    // The first step records the hero before its move starts (the move is a frame step);
    // the first moved position, recorded on step 2, is shown 9 steps later.
    int steps = 0;
    // The limit of 40 steps lets a replay that never moves fail at the count below instead of
    // looping for ever.
    while (e.pointNewEnemy.x == startX && steps < 40) {
        const float before = hero_->transform().position().x;
        vel::Engine::Get().Frame(0.02);
        ++steps;
        if (steps == 1) {
            EXPECT_GT(hero_->transform().position().x, before) << "the hero moved at once";
        }
    }
    // Recorded on step 2 and shown 9 steps later: 2 + 9 = 11.
    EXPECT_EQ(steps, 11);
    Seconds(1.0f);
    EXPECT_NEAR(e.transform().position().x, hero_->transform().position().x - e.detalPoint.x,
                0.01f);
}

TEST_F(ChaserTest, RecordingStopsWhilePaused) {
    EnemyController& e = Begin();
    Frames(5);
    // The number of recorded steps must stand still for the whole half second of pause, or the
    // replay would drift from the hero's path.
    const size_t n = e.stepHero.size();
    Modules::statusGame = StatusGame::pause;
    Seconds(0.5f);
    EXPECT_EQ(e.stepHero.size(), n);
}

TEST_F(ChaserTest, CatchPlacesItRightBehindAndPlaysTheGrab) {
    EnemyController& e = Begin();
    Seconds(7.5f);  // dropped back and hidden
    ASSERT_FALSE(e.MeshShown());
    hero_->ColliderObjectSlowSpeed();  // near again
    Frames(3);
    // Each stumble lowers distanceEnemy by one: the first took it from 2 to 1, and this one takes
    // it to 0, which ends the run.
    hero_->ColliderObjectSlowSpeed();  // and caught
    EXPECT_EQ(Modules::distanceEnemy, 0);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_FLOAT_EQ(Z(), e.pointZNear) << "placed at once";
    EXPECT_EQ(e.oldDistanceEnemy, 1) << "0 starts no depth move";
    Frames(2);
    EXPECT_FALSE(e.mesMoveNearFar);
    EXPECT_EQ(e.aniEnemy->currentClip(), "Attack");
    EXPECT_TRUE(e.overGame);
}

TEST_F(ChaserTest, StandsAfterACrash) {
    EnemyController& e = Begin();
    // With the chaser far away a crash ends the run without a catch, so it plays "Stand" and not
    // the "Attack" of the test above.
    Modules::distanceEnemy = 2;
    hero_->ColliderWithBarrier(TypeFalling::front);
    Frames(2);
    EXPECT_EQ(e.aniEnemy->currentClip(), "Stand");
}

TEST_F(ChaserTest, StaysHiddenOnTheBonusRoad) {
    EnemyController& e = Begin();
    Modules::useBonus = true;
    e.HideMesh();
    // A distance of 1 would normally show the chaser; while useBonus is set, the depth change must
    // leave it hidden. The flag is cleared before ShowMesh is called.
    Modules::distanceEnemy = 1;
    e.SetNearFarPoint(false);
    EXPECT_FALSE(e.MeshShown());
    Modules::useBonus = false;
    e.ShowMesh();
    EXPECT_TRUE(e.MeshShown());
}

TEST_F(ChaserTest, MenuClipsReportTheirLength) {
    EnemyController& e = Begin();
    // The length is given in played time, so double speed halves it. An unknown clip gives 0 and
    // raises no error.
    EXPECT_FLOAT_EQ(e.CallAniMenu("Run", 2.0f), e.aniEnemy->ClipLength("Run") / 2.0f);
    EXPECT_FLOAT_EQ(e.CallAniMenu("NoSuchClip", 1.0f), 0.0f);
}

TEST_F(ChaserTest, PoliceCarLoads) {
    vel::GameObject* car = Spawn("characters/police_car.json");
    EXPECT_NE(car->FindChild("LightBar"), nullptr);
}

}  // namespace
}  // namespace vel::test
