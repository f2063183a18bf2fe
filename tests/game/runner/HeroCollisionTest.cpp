// Barrier contacts on real physics: crashes, side hits with the bounce back, stumbles and
// the chaser's catch, the hoverboard absorbing a crash, the wall ride and the deaths' delays.
#include "RunnerFixture.hpp"

#include "game/runner/PanelShowUseItem.hpp"
#include "game/track/GameBarrierController.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace vel::test {
namespace {

using HeroCollisionTest = RunnerTest;

// Runs one contact per table row in a fresh run: it sets the chaser's distance, makes the contact,
// waits for the first sign of it and compares the state at that moment with the row. The same
// contact can end in a stumble or a catch, depending on the distance set beforehand.
TEST_F(HeroCollisionTest, ContactTable) {
    enum class Hit { front, side, slower };
    struct Case {
        const char* name;
        Hit hit;
        int distanceBefore;  // 2: the chaser is far, 1: near after a stumble
        bool tutorial;
        StatusGame game;
        StatusHero hero;
        // In this table 0 goes with StatusHero::fallC, the catch. A front crash ends the run
        // without the chaser, so its 2 stays as it was.
        int distanceAfter;
        float slowAfter;  // speedAddMoreUse right after the contact
    };
    // The rows work in pairs. A side hit at distance 2 costs one step and leaves 1, while the same
    // hit at distance 1 leaves 0 and ends the run. With the tutorial on, distance 1 stays 1 and
    // the speed factor is not touched.
    const Case cases[] = {
        {"front crash", Hit::front, 2, false, StatusGame::over, StatusHero::fallA, 2, 1.0f},
        {"side hit bounces back", Hit::side, 2, false, StatusGame::play, StatusHero::run, 1, 0.0f},
        {"side hit with the chaser near is a catch", Hit::side, 1, false, StatusGame::over,
         StatusHero::fallC, 0, 1.0f},
        {"side hit in the tutorial only bounces", Hit::side, 1, true, StatusGame::play,
         StatusHero::run, 1, 1.0f},
        {"slowing obstacle stumbles", Hit::slower, 2, false, StatusGame::play, StatusHero::run, 1,
         0.0f},
        {"slowing obstacle with the chaser near is a catch", Hit::slower, 1, false,
         StatusGame::over, StatusHero::fallC, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroController& h = StartRun();
        // Has to come after StartRun, because a run begins with the chaser near; the
        // HoverboardGivesItselfUpForACatch test asserts that starting value of 1.
        Modules::distanceEnemy = c.distanceBefore;
        if (c.tutorial) Modules::gameGuide = "YES";
        bool contact = false;
        switch (c.hit) {
            case Hit::front:
                Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 1.0f}, 20.0f);
                contact = RunUntil([] { return Modules::statusGame != StatusGame::play; }, 2.0f);
                break;
            case Hit::side:
                // A raised vehicle body standing in the next lane.
                Barrier({5.0f, 2.5f, 0.0f}, {3.0f, 4.0f, 6.0f}, 0.0f);
                // The body is 3 wide around x = 5, so it fills x from 3.5 to 6.5, and it reaches
                // from z = -3 to 3 beside the hero. A move towards lane 1 therefore meets its side
                // and not its front.
                h.MoveRight(true);
                // Two different signs end this wait: a bounce raises mesStartBack while the hero
                // keeps running, and a catch changes statusHero.
                contact = RunUntil(
                    [&h] { return h.mesStartBack || h.statusHero != StatusHero::run; }, 1.0f);
                break;
            case Hit::slower:
                Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 1.0f}, 20.0f, TypeBarrier::slowSpeed);
                // A stumble leaves both the game and the hero's status as they were, so the wait
                // watches the chaser's distance and the speed factor instead.
                contact = RunUntil(
                    [&] {
                        return Modules::distanceEnemy != c.distanceBefore ||
                               Modules::speedAddMoreUse != 1.0f;
                    },
                    2.0f);
                break;
        }
        // A failed ASSERT returns from the whole test body, so the remaining rows are skipped as
        // well. Without it the checks below would judge a state in which no contact had happened.
        ASSERT_TRUE(contact);
        EXPECT_EQ(Modules::statusGame, c.game);
        EXPECT_EQ(h.statusHero, c.hero);
        EXPECT_EQ(Modules::distanceEnemy, c.distanceAfter);
        EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, c.slowAfter);
        // Rows that ended the run have no bounce to finish. The tutorial row does come through
        // here, with a speed factor that was 1 already.
        if (c.hit == Hit::side && c.game == StatusGame::play) {
            // The bounce back returns the hero to the lane it left.
            Seconds(1.0f);
            EXPECT_EQ(h.numberLaneOld, 0);
            EXPECT_FLOAT_EQ(HeroPos().x, 0.0f);
            EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f)
                << "the bounce's end ends the slow-down";
        }
        // The framework calls these two once per TEST_F, not once per row, so the loop resets the
        // state by hand. SetUp must follow, since the next row needs a fixture and the framework
        // calls TearDown once more at the end.
        TearDown();
        SetUp();
    }
}

// Checks that the barrier's TypeFalling picks the hero's status, the death clip and the wait
// before the continue box opens.
TEST_F(HeroCollisionTest, DeathsOpenTheContinueOfferAfterTheirDelay) {
    struct Case {
        TypeFalling die;
        StatusHero hero;
        TypeAniRun clip;
        // Seconds from the crash until the box is active.
        float delay;
    };
    for (const Case c :
         {Case{TypeFalling::front, StatusHero::fallA, TypeAniRun::dieFront, 1.0f},
          Case{TypeFalling::back, StatusHero::fallA, TypeAniRun::dieBack, 1.0f},
          Case{TypeFalling::backScene, StatusHero::fallB, TypeAniRun::dieBackScene, 2.0f},
          Case{TypeFalling::policeCatch, StatusHero::fallC, TypeAniRun::dieCatch, 3.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.die));
        HeroController& h = StartRun();
        // The box starts inactive, so finding it active later means that the game opened it.
        vel::GameObject* box = vel::GameObject::Create("SaveMe");
        box->SetActive(false);
        Modules::mesSaveMeBox = box;
        Modules::distanceEnemy = 2;
        Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 1.0f}, 20.0f, TypeBarrier::normal, c.die);
        // Returns as soon as the crash ends the run, so the waits below count from the crash.
        ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::over; }, 2.0f));
        EXPECT_EQ(h.statusHero, c.hero);
        EXPECT_EQ(h.mesAniRunNow, c.clip);
        EXPECT_FALSE(h.IsInvoking("UpdateFarEnemy")) << "the hero's pending calls are cancelled";
        EXPECT_FALSE(h.IsInvoking("CheckCeintBlock"));
        // The two waits bracket the delay. For policeCatch the box must still be closed at 2.9 s
        // and open at 3.1 s.
        Seconds(c.delay - 0.1f);
        EXPECT_FALSE(box->activeSelf());
        Seconds(0.2f);
        EXPECT_TRUE(box->activeSelf());
        TearDown();
        SetUp();
    }
}

// The front death serves as the control case: it goes through the same steps and must leave the
// panel closed to the end.
TEST_F(HeroCollisionTest, ThrownIntoTheCameraCracksTheScreenOnceTheClipEnds) {
    for (const TypeFalling die : {TypeFalling::backScene, TypeFalling::front}) {
        SCOPED_TRACE(static_cast<int>(die));
        StartRun();
        vel::GameObject* crack = vel::GameObject::Create("PanelCrackGlass");
        crack->SetActive(false);
        Modules::panelCrackGlass = crack;
        Modules::distanceEnemy = 2;
        Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 1.0f}, 20.0f, TypeBarrier::normal, die);
        ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::over; }, 2.0f));
        EXPECT_FALSE(crack->activeSelf()) << "not while the hero flies at the camera";
        Seconds(3.0f);
        // One comparison covers both passes: active is expected for backScene and inactive for
        // front.
        EXPECT_EQ(crack->activeSelf(), die == TypeFalling::backScene);
        TearDown();
        SetUp();
    }
}

// The end of the slow-down and the chaser's retreat are separate things. Here the speed is back to
// normal but the distance is still 1, so the next stumble takes it to 0.
TEST_F(HeroCollisionTest, SecondStumbleBeforeTheChaserDropsBackIsACatch) {
    HeroController& h = StartRun();
    Modules::distanceEnemy = 2;
    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f}, 20.0f, TypeBarrier::slowSpeed);
    ASSERT_TRUE(RunUntil([] { return Modules::distanceEnemy == 1; }, 2.0f));
    // Standing still until the next action ends the slow-down; a jump's top does.
    h.MoveUp(true);
    // Long enough for the jump to reach its top, but this wait and the second barrier's approach
    // together must stay shorter than Modules::timeFarEnemy. Otherwise the distance would return
    // to 2 and the stumble would be survived, as in the next test.
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f}, 20.0f, TypeBarrier::slowSpeed);
    ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::over; }, 2.0f));
    EXPECT_EQ(h.statusHero, StatusHero::fallC);
    EXPECT_EQ(Modules::distanceEnemy, 0);
}

// The counterpart of the test above: the wait outlasts the chaser's stay, so the distance goes 2,
// 1, 2, 1 and never reaches 0.
TEST_F(HeroCollisionTest, StumbleAfterTheChaserDroppedBackIsSurvived) {
    HeroController& h = StartRun();
    Modules::distanceEnemy = 2;
    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f}, 20.0f, TypeBarrier::slowSpeed);
    ASSERT_TRUE(RunUntil([] { return Modules::distanceEnemy == 1; }, 2.0f));
    h.MoveUp(true);
    // The wait is derived from timeFarEnemy, so the test follows a change of that setting; the
    // extra 0.1 s lets the retreat take place before the check.
    Seconds(static_cast<float>(Modules::timeFarEnemy) + 0.1f);
    EXPECT_EQ(Modules::distanceEnemy, 2);
    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f}, 20.0f, TypeBarrier::slowSpeed);
    ASSERT_TRUE(RunUntil([] { return Modules::distanceEnemy == 1; }, 2.0f));
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// Surrounds the hero with pieces that differ in distance, type or flags, then crashes once with
// the board on. What is still active afterwards shows which rule decides about each piece.
TEST_F(HeroCollisionTest, HoverboardAbsorbsOneCrashAndClearsTheRoadAround) {
    HeroController& h = StartRun();
    h.mySkis = Spawn("boards/001.json");
    h.mySkis->SetActive(false);
    Modules::totalSkis = 3;
    Modules::distanceEnemy = 2;
    h.UseSkis();
    ASSERT_TRUE(Modules::useSkis);
    EXPECT_EQ(Modules::totalSkis, 2);
    ASSERT_NE(Modules::GetChildObject(&h.gameObject(), "Skis"), nullptr);

    // Stands nearest in the hero's own lane and moves, so it is the one that hits him.
    BarrierInformation* crash = Barrier({0.0f, 1.0f, 6.0f}, {3.0f, 2.0f, 1.0f}, 20.0f);
    BarrierInformation* nearBy = Barrier({5.0f, 1.0f, 40.0f}, {3.0f, 2.0f, 1.0f}, 0.0f);
    // startNow is raised here so that the test can see the clearing lower it again, besides hiding
    // the object.
    nearBy->gameObject().AddComponent<GameBarrierController>()->startNow = true;
    BarrierInformation* kept = Barrier({-5.0f, 1.0f, 30.0f}, {3.0f, 2.0f, 1.0f}, 0.0f);
    // At z = 30 this piece is well within the cleared 78 units, so the flag alone has to save it.
    kept->neverDestroy = true;
    // z = 90 lies beyond 100 x 0.78 = 78, whereas nearBy at 40 lies inside.
    BarrierInformation* farAway = Barrier({0.0f, 1.0f, 90.0f}, {3.0f, 2.0f, 1.0f}, 0.0f);
    // The coin and the gate are equally far ahead, so their different fates come from their types.
    ItemInformation* coin = Item(TypeItems::coin, {-5.0f, 1.0f, 20.0f});
    ItemInformation* gate = Item(TypeItems::nextGate, {5.0f, 1.0f, 20.0f});

    // The crash barrier is hidden by the clearing too, which makes its disappearance the sign that
    // the board took the hit.
    ASSERT_TRUE(RunUntil([&] { return !crash->gameObject().activeSelf(); }, 1.0f));
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "the board took the crash";
    EXPECT_FALSE(Modules::useSkis) << "and is used up";
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_EQ(h.statusHero, StatusHero::run);
    EXPECT_FALSE(nearBy->gameObject().activeSelf());
    EXPECT_FALSE(nearBy->gameObject().GetComponent<GameBarrierController>()->startNow);
    EXPECT_TRUE(kept->gameObject().activeSelf()) << "never-destroyed pieces stay";
    EXPECT_TRUE(farAway->gameObject().activeSelf()) << "outside 100 x 0.78 units";
    EXPECT_FALSE(coin->gameObject().activeSelf()) << "coins go too";
    EXPECT_TRUE(gate->gameObject().activeSelf()) << "gates and tunnel triggers stay";
    // Gives a removal that is deferred to the end of the frame time to take effect before the
    // child is looked up.
    Frames(1);
    EXPECT_EQ(Modules::GetChildObject(&h.gameObject(), "Skis"), nullptr);
    Seconds(0.5f);
    EXPECT_TRUE(PanelShowUseItem::Panels().empty()) << "the board's panel closed";

    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 1.0f}, 20.0f);
    ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::over; }, 2.0f))
        << "the next crash kills";
}

// With the chaser near, a slowing obstacle would be a catch, as the last row of ContactTable
// shows. The board is spent instead, and the distance goes from 1 to 2.
TEST_F(HeroCollisionTest, HoverboardGivesItselfUpForACatch) {
    HeroController& h = StartRun();
    h.mySkis = Spawn("boards/001.json");
    h.mySkis->SetActive(false);
    Modules::totalSkis = 1;
    h.UseSkis();
    ASSERT_EQ(Modules::distanceEnemy, 1) << "the chaser starts near";
    Barrier({0.0f, 1.0f, 8.0f}, {3.0f, 2.0f, 0.5f}, 20.0f, TypeBarrier::slowSpeed);
    ASSERT_TRUE(RunUntil([] { return !Modules::useSkis; }, 2.0f));
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(Modules::distanceEnemy, 2);
}

TEST_F(HeroCollisionTest, HoverboardRidesAlongASupportingWall) {
    HeroController& h = StartRun();
    h.mySkis = Spawn("boards/001.json");
    h.mySkis->SetActive(false);
    Modules::totalSkis = 1;
    Modules::distanceEnemy = 2;
    h.UseSkis();
    Seconds(0.5f);
    // The same place beside the hero as in the side hit of ContactTable, but 20 long and marked
    // supportSkis. That flag, together with the worn board, turns the stumble into a ride.
    BarrierInformation* wall = Barrier({5.0f, 2.5f, 0.0f}, {3.0f, 4.0f, 20.0f}, 0.0f);
    wall->supportSkis = true;
    h.MoveRight(true);
    // handleJumpSkisWall is 0 while no wall is being ridden, so leaving 0 marks the start of the
    // ride.
    ASSERT_TRUE(RunUntil([&h] { return h.handleJumpSkisWall != 0; }, 1.0f));
    EXPECT_EQ(h.handleJumpSkisWall, 2) << "the wall is on the right";
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::wallRightSkis);
    {
        // The board grinds the wall: its right sparks fly, the left ones stay quiet.
        vel::GameObject* board = Modules::GetChildObject(&h.gameObject(), "Skis");
        ASSERT_NE(board, nullptr);
        // Gives null for a missing child as well as for a missing particle system, so the
        // ASSERT_NE lines stop the test before either pointer is used.
        auto sparks = [board](const char* side) {
            vel::GameObject* g = board->FindChild(side);
            return g ? g->GetComponent<vel::ParticleSystem>() : nullptr;
        };
        ASSERT_NE(sparks("SparksRight"), nullptr);
        ASSERT_NE(sparks("SparksLeft"), nullptr);
        EXPECT_TRUE(sparks("SparksRight")->isPlaying());
        EXPECT_FALSE(sparks("SparksLeft")->isPlaying());
    }
    EXPECT_EQ(Modules::distanceEnemy, 2) << "no stumble";
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    h.MoveRight(true);
    EXPECT_EQ(h.numberLaneNew, 0) << "no move into the wall";
    // At the top of the ride the hero is sent back to its lane.
    ASSERT_TRUE(RunUntil(
        [&h] { return h.doneBackHero && h.handleJumpSkisWall == 0 && !h.mesStartJump; }, 3.0f));
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_NEAR(HeroPos().x, 0.0f, 0.01f);
}

TEST_F(HeroCollisionTest, LandingOnANeverFallBarrierInOwnLane) {
    HeroController& h = StartRun();
    Modules::distanceEnemy = 2;
    // A low roof to land on; the hero jumps before it arrives.
    Barrier({0.0f, 0.5f, 20.0f}, {3.0f, 1.0f, 30.0f}, 20.0f, TypeBarrier::neverFall);
    // The roof's near edge is only 5 units away, 20 - 30 / 2, so the jump must start at once. At
    // 20 units a second the roof still lies under the hero after 1.2 s, reaching from z = -19 to
    // 11, with its top at y = 1.
    h.MoveUp(true);
    Seconds(1.2f);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_GT(HeroPos().y, 0.8f) << "standing on the roof";
}

TEST_F(HeroCollisionTest, StopAtTheEndOfARaceIgnoresCrashes) {
    HeroController& h = StartRun();
    h.SetStopGame();
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    EXPECT_EQ(h.statusHero, StatusHero::fallB);
    // Calls the crash handler directly. During play this kind of crash gives StatusGame::over and
    // fallA, so an unchanged stop and fallB show that it was ignored.
    h.ColliderWithBarrier(TypeFalling::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    EXPECT_EQ(h.statusHero, StatusHero::fallB);
}

}  // namespace
}  // namespace vel::test
