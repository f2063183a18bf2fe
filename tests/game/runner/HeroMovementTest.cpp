// The hero's four commands, the command buffer, the roll and the landing, on real
// physics and the real frame loop.
#include "RunnerFixture.hpp"

namespace vel::test {
namespace {

using HeroMovementTest = RunnerTest;

// Lanes are 5 units apart, so lane -1 lies at x = -5 and lane 1 at x = 5. Each direction gets its
// own run from the middle lane.
TEST_F(HeroMovementTest, SideCommandsChangeLaneInAFractionOfASecond) {
    struct Case {
        bool left;
        int lane;
        float x;
    };
    for (const Case c : {Case{true, -1, -5.0f}, Case{false, 1, 5.0f}}) {
        SCOPED_TRACE(c.left ? "left" : "right");
        HeroController& h = StartRun();
        ASSERT_NEAR(HeroPos().y, 0.0f, 0.05f) << "the hero stands on the ground";
        if (c.left)
            h.MoveLeft(true);
        else
            h.MoveRight(true);
        // The command takes effect at once, before any frame has run; the flag comes back when the
        // change is complete.
        EXPECT_FALSE(h.doneMoveLeftRight);
        Seconds(0.3f);
        EXPECT_TRUE(h.doneMoveLeftRight);
        EXPECT_EQ(h.numberLaneOld, c.lane);
        EXPECT_FLOAT_EQ(HeroPos().x, c.x);
        EXPECT_FLOAT_EQ(HeroPos().z, 0.0f);
        EXPECT_NEAR(HeroPos().y, 0.0f, 0.05f);
        TearDown();
        SetUp();
    }
}

TEST_F(HeroMovementTest, JumpClearsALowBarrierAndLandsThroughAGroundContact) {
    HeroController& h = StartRun();
    h.MoveUp(true);
    EXPECT_EQ(h.statusHero, StatusHero::jump);
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::jumpNormal);
    float peak = 0.0f;
    // The first five frames run whatever the flags say, so the loop cannot end before the jump has
    // got going. The cap of 120 keeps a hero who never lands from hanging the test.
    for (int i = 0; i < 120 && (h.checkFalling || !h.doneJumpHero || i < 5); ++i) {
        Frames(1);
        peak = std::max(peak, HeroPos().y);
    }
    EXPECT_NEAR(peak, h.jumpNormalHeight, 0.01f);
    EXPECT_GT(peak, 2.0f) << "clears a waist-high barrier";
    // Landed: the contact with the ground ended the fall and brought the run clip back.
    EXPECT_FALSE(h.checkFalling);
    EXPECT_TRUE(h.doneJumpHero);
    EXPECT_EQ(h.statusHero, StatusHero::run);
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::runNormal);
    // The landing flags may change slightly before the height is exact, so the body gets ten
    // frames to come to rest.
    Frames(10);
    EXPECT_NEAR(HeroPos().y, 0.0f, 0.05f) << "back on the ground after the landing settles";
}

TEST_F(HeroMovementTest, RollShrinksTheColliderUntilTheRollClipEnds) {
    HeroController& h = StartRun();
    // Both values are read before the roll, to compare with the halved ones and later with the
    // restored ones.
    const glm::vec3 scale = h.myCollider->transform().localScale();
    const float pointY = h.myCollider->transform().localPosition().y;
    h.MoveDown(true);
    EXPECT_TRUE(h.isDown);
    EXPECT_FLOAT_EQ(h.myCollider->transform().localScale().y, scale.y * 0.5f);
    // Halving the height and the local y together draws the collider towards its parent's origin,
    // so it loses height from the top instead of shrinking around its own middle.
    EXPECT_FLOAT_EQ(h.myCollider->transform().localPosition().y, pointY * 0.5f);
    EXPECT_FLOAT_EQ(h.myCollider->transform().localScale().x, scale.x);
    // Playback speed shortens the clip: a 1 s clip at speed 2 would last 0.5 s. The checks fall at
    // 0.8 and 0.8 + 0.3 = 1.1 of that time, either side of its end.
    const float rollTime = h.aniHero->ClipLength("Roll") / h.aniHero->speed();
    Seconds(rollTime * 0.8f);
    EXPECT_TRUE(h.isDown) << "no timer of its own: it lasts as long as the clip";
    Seconds(rollTime * 0.3f);
    EXPECT_FALSE(h.isDown);
    EXPECT_FLOAT_EQ(h.myCollider->transform().localScale().y, scale.y);
    EXPECT_FLOAT_EQ(h.myCollider->transform().localPosition().y, pointY);
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::runNormal);
}

TEST_F(HeroMovementTest, RollInTheAirKillsTheRiseAndSlamsDown) {
    HeroController& h = StartRun();
    h.MoveUp(true);
    Frames(8);
    ASSERT_GT(HeroPos().y, 0.5f);
    h.MoveDown(true);
    // Cleared by the command itself, so the rise cannot go on lifting the hero against the slam.
    EXPECT_FALSE(h.mesStartJump);
    Frames(1);
    // Read after one frame, so that physics has applied the new speed. With both factors at 1 the
    // limit is -19: a slam of 20 downwards with 1 unit of tolerance.
    EXPECT_LT(h.gameObject().GetComponent<vel::Rigidbody>()->velocity().y,
              -20.0f * Modules::speedGame * h.numSpeedAct + 1.0f);
}

TEST_F(HeroMovementTest, CommandDuringALaneChangeIsBufferedLastOneWins) {
    HeroController& h = StartRun();
    h.MoveLeft(true);
    Frames(2);
    h.MoveRight(true);  // buffered
    h.MoveDown(true);   // a roll may start during a lane change
    EXPECT_TRUE(h.isDown);
    h.MoveLeft(true);  // buffered, replaces the right move
    // 1 stands for the waiting left move; 0 means that nothing waits. There is one place in the
    // buffer, so the later command replaced the earlier one.
    EXPECT_EQ(h.addMoreMove, 1);
    Seconds(0.4f);
    // The buffered left move from lane -1 is dropped: no wall run by replay.
    EXPECT_EQ(h.numberLaneOld, -1);
    EXPECT_FLOAT_EQ(HeroPos().x, -5.0f);

    h.MoveRight(true);
    Frames(2);
    h.MoveRight(true);  // carried out when the first change ends
    // Covers two changes in a row, from lane -1 to 0 and on to 1, each of which takes less than
    // 0.3 s.
    Seconds(0.6f);
    EXPECT_EQ(h.numberLaneOld, 1);
    EXPECT_FLOAT_EQ(HeroPos().x, 5.0f);
}

TEST_F(HeroMovementTest, JumpDuringLaneChangeKeepsMovingSideways) {
    HeroController& h = StartRun();
    h.MoveRight(true);
    Frames(2);
    h.MoveUp(true);
    EXPECT_TRUE(h.mesStartJump);
    // Long enough for the lane change to finish but not for the jump to land, so both results can
    // be checked together.
    Seconds(0.3f);
    EXPECT_EQ(h.numberLaneOld, 1);
    EXPECT_GT(HeroPos().y, 1.0f) << "still in the air when the lane change ended";
}

TEST_F(HeroMovementTest, EdgeLaneRuleAndWorldBounds) {
    HeroController& h = StartRun();
    // Puts the hero straight into the left lane, without a move that would have to finish first.
    h.SetLaneFollowItem(-2.0f);
    ASSERT_EQ(h.numberLaneOld, -1);
    Modules::gameGuide = "YES";
    Modules::stepGuide = 3;  // past the "swipe left" step
    h.MoveLeft(true);
    EXPECT_TRUE(h.doneMoveLeftRight) << "no wall run during the tutorial";
    Modules::gameGuide = "NO";
    Modules::useRocket = true;
    h.MoveLeft(true);
    EXPECT_TRUE(h.doneMoveLeftRight) << "no wall run in a flight";
    Modules::useRocket = false;
    h.MoveLeft(true);
    // Lane -2 lies at -2 x 5 = -10, the position checked below.
    EXPECT_EQ(h.numberLaneNew, -2) << "otherwise the hero heads into the side wall";
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(HeroPos().x, -10.0f);
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "x = -10 is still inside the world";

    // Out of the world: a crash like any other, back on the road, the offer to follow.
    h.transform().setPosition({-10.5f, -60.0f, 0.0f});
    // One frame is enough for the bounds check to see the new position, end the run and put the
    // hero back in the edge lane on his side.
    Frames(1);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(h.statusHero, StatusHero::fallA);
    EXPECT_FALSE(Modules::showScorePlay) << "no game over before the continue offer";
    EXPECT_EQ(h.numberLaneOld, -1);
    EXPECT_NEAR(HeroPos().x, -5.0f, 0.5f);
    EXPECT_NEAR(HeroPos().y, 0.0f, 0.5f);
}

TEST_F(HeroMovementTest, CommandsOnlyInPlayAndPlacementRounding) {
    HeroController& h = StartRun();
    Modules::statusGame = StatusGame::pause;
    h.MoveLeft(true);
    h.MoveUp(true);
    h.MoveDown(true);
    EXPECT_TRUE(h.doneMoveLeftRight);
    EXPECT_TRUE(h.doneJumpHero);
    EXPECT_FALSE(h.isDown);
    // The refused commands were not stored either, so none of them can be replayed when play
    // resumes.
    EXPECT_EQ(h.addMoreMove, 0);

    struct Case {
        float point;
        int lane;
    };
    // The borders lie at 1.5 and -1.5 and belong to the side lanes, while points between them,
    // such as 0.5 and -1.4, give the middle. The hero is then set on the lane's centre, not on the
    // point itself.
    for (const Case c :
         {Case{1.5f, 1}, Case{0.5f, 0}, Case{-1.4f, 0}, Case{-2.6f, -1}, Case{-1.5f, -1}}) {
        h.SetLaneFollowItem(c.point);
        EXPECT_EQ(h.numberLaneOld, c.lane) << c.point;
        EXPECT_FLOAT_EQ(HeroPos().x, 5.0f * static_cast<float>(c.lane));
    }
}

TEST_F(HeroMovementTest, GroundNearSkipsBarriersAndGivesUpAfterSixCasts) {
    StartRun();
    EXPECT_NEAR(hero_->GetGroundNear(), 0.0f, 0.01f);
    hero_->gameObject().GetComponent<vel::Rigidbody>()->setUseGravity(false);
    // The hero is moved to x = 5 while the slabs, one unit wide, stand at x = 0. That their number
    // changes the result shows the casts going down at x = 0, not under his transform.
    hero_->transform().setPosition({5.0f, 25.0f, 0.0f});
    // A raised walkway (ground, top at y = 3) under a stack of barrier slabs.
    vel::GameObject* walk = Ground(3.0f);
    walk->transform().setLocalScale({0.2f, 1.0f, 0.01f});
    struct Case {
        int slabs;
        float ground;
    };
    // Every slab costs one cast. Five slabs leave the sixth cast to find the walkway at 3; six
    // slabs use up all the casts, and the answer falls back to 0.
    for (const Case c : {Case{5, 3.0f}, Case{6, 0.0f}}) {
        std::vector<vel::GameObject*> made;
        for (int i = 0; i < c.slabs; ++i) {
            vel::GameObject* s = vel::GameObject::Create("Slab" + std::to_string(i));
            s->transform().setPosition({0.0f, 20.0f - static_cast<float>(i), 0.0f});
            vel::BoxColliderDesc d;
            d.size = {1.0f, 0.2f, 1.0f};
            s->AddComponent<vel::BoxCollider>(d);
            s->AddComponent<BarrierInformation>();
            made.push_back(s);
        }
        EXPECT_NEAR(hero_->GetGroundNear(), c.ground, 0.01f) << c.slabs << " slabs";
        // Removed at once, because no frame runs before the next pass builds its own stack in the
        // same place.
        for (auto* s : made) vel::DestroyImmediate(s);
    }
}

}  // namespace
}  // namespace vel::test
