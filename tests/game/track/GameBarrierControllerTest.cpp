// Moving barriers drive at the hero once near, honk once per placement, hide behind him;
// bonus road pieces dip under the hero on real physics and then drop away.
#include "TrackFixture.hpp"

#include "game/track/BarrierInformation.hpp"
#include "game/track/BonusRoadDown.hpp"
#include "game/track/GameBarrierController.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

namespace vel::test {
namespace {

// Stands in for the track: moves its object toward the hero every physics step.
class Scroll : public vel::Behaviour<Scroll> {
  public:
    float perStep = 0.0f;
    void FixedUpdate() override {
        glm::vec3 p = transform().position();
        p.z -= perStep;
        transform().setPosition(p);
    }
};

class BarrierTest : public TrackTest {
  protected:
    void SetUp() override {
        TrackTest::SetUp();
        hero_ = vel::GameObject::Create("Hero");
        Modules::mainCharacter = hero_;
        Modules::statusGame = StatusGame::play;
        Modules::speedGame = 1.0f;
    }
    // A train of length 16 on a scrolling segment; its near end is z - 8.
    GameBarrierController* Train(float z, float speedMove, float scrollPerStep) {
        auto* seg = vel::GameObject::Create("Segment");
        seg->AddComponent<Scroll>()->perStep = scrollPerStep;
        auto* train = vel::GameObject::Create("Train", &seg->transform());
        train->transform().setPosition({0, 1.9f, z});
        auto* lights = vel::GameObject::Create("Lights", &train->transform());
        auto* b = train->AddComponent<GameBarrierController>();
        b->lengthBarrier = 16.0f;
        b->speedMove = speedMove;
        b->listLights = lights;
        Frames(1, 0.0);  // Awake and Start without a physics step
        b->CallStart();
        return b;
    }
    static float Z(const GameBarrierController* b) { return b->transform().position().z; }
    vel::GameObject* hero_ = nullptr;
};

TEST_F(BarrierTest, VehicleDrivesOnlyOnceItsNearEndIsWithinRange) {
    // Near end at 101: rides with its segment only. Near end at 100: drives at once.
    GameBarrierController* far = Train(109.0f, -0.3f, 0.0f);
    GameBarrierController* near = Train(108.0f, -0.3f, 0.0f);
    EXPECT_FALSE(far->listLights->activeSelf());  // arming turns them off
    Frames(10, 0.02);
    EXPECT_FLOAT_EQ(Z(far), 109.0f);
    EXPECT_NEAR(Z(near), 108.0f - 10 * 0.3f, 1e-3);
    // The world speed multiplies the own movement.
    Modules::speedGame = 1.5f;
    Frames(10, 0.02);
    EXPECT_NEAR(Z(near), 105.0f - 10 * 0.45f, 1e-3);
    // Scrolled 1 unit closer, the far one starts too.
    far->transform().setPosition({0, 1.9f, 108.0f});
    Frames(1, 0.02);
    EXPECT_NEAR(Z(far), 108.0f - 0.45f, 1e-3);
}

TEST_F(BarrierTest, HornAndLightsOnlyForAHeroInTheLaneAtTheCheck) {
    struct Case {
        glm::vec3 heroAtCheck;
        glm::vec3 heroLater;
        bool honks;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},
        {{4.9f, 0, 0}, {4.9f, 0, 0}, true},  // still within 5 units across
        {{5, 0, 0}, {0, 0, 0}, false},       // changing lane afterwards is too late
        {{0, 9.0f, 0}, {0, 0, 0}, false},    // 7 units or more above the roof line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroAtCheck.x + c.heroAtCheck.y);
        hero_->transform().setPosition(c.heroAtCheck);
        GameBarrierController* b = Train(71.0f, -0.5f, 0.0f);
        Frames(1, 0.02);
        EXPECT_FALSE(b->statusPlay);  // 70.5: not yet within distancePlay
        Frames(1, 0.02);
        EXPECT_TRUE(b->statusPlay);
        hero_->transform().setPosition(c.heroLater);
        Frames(20, 0.02);
        EXPECT_EQ(b->listLights->activeSelf(), c.honks);
        // A new placement makes a new check and puts the lights out.
        b->CallStart();
        EXPECT_FALSE(b->statusPlay);
        EXPECT_FALSE(b->listLights->activeSelf());
        Destroy(b->gameObject().parent());
        Frames(1, 0.0);
    }
}

TEST_F(BarrierTest, BarriersHideFarEnoughBehindAndStopWhenReset) {
    // Standing (speed 0) on a segment scrolling 1 unit a step: hides once its near end is
    // at -(16 + 10 + 4) with farMoreHide 4, i.e. at z <= -22.
    GameBarrierController* standing = Train(0.0f, 0.0f, 1.0f);
    standing->farMoreHide = 4.0f;
    for (int i = 0; i < 21; ++i) Frames(1, 0.02);
    EXPECT_TRUE(standing->gameObject().activeSelf());
    EXPECT_NEAR(Z(standing), -21.0f, 1e-3);
    Frames(2, 0.02);
    EXPECT_FALSE(standing->gameObject().activeSelf());

    // Reset (a revive) stops a vehicle where it stands; nothing moves outside play.
    GameBarrierController* moving = Train(50.0f, -0.3f, 0.0f);
    Frames(5, 0.02);
    moving->ResetBarrier();
    const float stopped = Z(moving);
    Frames(5, 0.02);
    EXPECT_FLOAT_EQ(Z(moving), stopped);
    moving->CallStart();
    Modules::statusGame = StatusGame::pause;
    Frames(5, 0.02);
    EXPECT_FLOAT_EQ(Z(moving), stopped);
}

TEST_F(BarrierTest, ClearingRemovesTheWholeBarrierUnlessItNeverGoes) {
    GameBarrierController* train = Train(20.0f, -0.3f, 0.0f);
    auto* body = vel::GameObject::Create("Body", &train->transform());
    auto* bi = body->AddComponent<BarrierInformation>();
    bi->parentBarrier = &train->gameObject();
    auto* wall = vel::GameObject::Create("Wall");
    auto* wi = wall->AddComponent<BarrierInformation>();
    wi->neverDestroy = true;
    Frames(1, 0.0);
    EXPECT_EQ(wi->parentBarrier, wall);  // defaults to its own object
    EXPECT_TRUE(bi->ClearBarrier());
    EXPECT_FALSE(train->gameObject().activeSelf());
    EXPECT_FALSE(train->startNow);
    EXPECT_FALSE(wi->ClearBarrier());
    EXPECT_TRUE(wall->activeSelf());
}

class BonusRoadTest : public TrackTest {
  protected:
    void SetUp() override {
        TrackTest::SetUp();
        // Real Bullet steps, as the game's loop runs them.
        vel::PhysicsWorld::Get().Reset();
        vel::Engine::Get().AddSystem(&vel::PhysicsWorld::Get(), vel::FramePhase::physics);
        vel::Time::setFixedDeltaTime(0.02f);
        tile_ = vel::GameObject::Create("Tile");
        tile_->setLayer(vel::Layers::NameToLayer("QZR-Terrain"));
        vel::BoxColliderDesc d;
        d.size = {5, 0.6f, 10};
        tile_->AddComponent<vel::BoxCollider>(d);
        road_ = tile_->AddComponent<BonusRoadDown>();
        Frames(1, 0.0);
    }
    void TearDown() override {
        vel::Engine::Get().RemoveSystem(&vel::PhysicsWorld::Get());
        TrackTest::TearDown();
        vel::PhysicsWorld::Get().Reset();
    }
    vel::GameObject* Drop(const char* layer, float x) {
        auto* g = vel::GameObject::Create("Body");
        g->setLayer(vel::Layers::NameToLayer(layer));
        g->transform().setPosition({x, 1.5f, 0});
        g->AddComponent<vel::Rigidbody>();
        vel::BoxColliderDesc d;
        d.size = {1, 1, 1};
        g->AddComponent<vel::BoxCollider>(d);
        return g;
    }
    float TileY() const { return tile_->transform().position().y; }
    vel::GameObject* tile_ = nullptr;
    BonusRoadDown* road_ = nullptr;
};

TEST_F(BonusRoadTest, HeroLandingDipsSpringsBackThenDropsOnce) {
    // Something other than the hero lands: the chance is spent, nothing moves.
    Drop("Default", -1.5f);
    Frames(40, 0.02);
    EXPECT_FALSE(road_->statusRun);
    EXPECT_FLOAT_EQ(TileY(), 0.0f);

    // Re-activation gives a fresh chance; the hero sets it off.
    tile_->SetActive(false);
    tile_->SetActive(true);
    vel::GameObject* hero = Drop("QZR-Hero", 1.5f);
    float lowest = 0.0f;
    int frames = 0;
    for (; frames < 200 && !road_->statusRun; ++frames) Frames(1, 0.02);
    ASSERT_TRUE(road_->statusRun) << hero->transform().position().y;
    // Dip 16 u/s for 0.2 s, back up 8 u/s for 0.4 s: about 3.2 down and up again.
    for (int i = 0; i < 35; ++i) {
        Frames(1, 0.02);
        lowest = std::min(lowest, TileY());
    }
    EXPECT_NEAR(lowest, -3.2f, 0.35f);
    EXPECT_NEAR(TileY(), 0.0f, 0.35f);
    EXPECT_FALSE(road_->GetStatusTrap());
    EXPECT_NEAR(road_->transform().position().x, 0.0f, 1e-6);  // only y changes
    // After a 0.1..0.5 s pause it falls away for 2 s at 70 u/s.
    bool trapSeen = false;
    for (int i = 0; i < 60 && !trapSeen; ++i) {
        Frames(1, 0.02);
        trapSeen = road_->GetStatusTrap();
    }
    ASSERT_TRUE(trapSeen);
    Frames(110, 0.02);
    EXPECT_FALSE(road_->GetStatusTrap());
    EXPECT_NEAR(TileY(), -140.0f, 3.0f);
    // Landing again on the same activation does nothing more.
    tile_->transform().setPosition({0, 0, 0});
    Drop("QZR-Hero", 0.0f);
    Frames(60, 0.02);
    EXPECT_FLOAT_EQ(TileY(), 0.0f);

    // The next placement of the road has the piece back in its place.
    tile_->transform().setPosition({0, -140, 0});
    tile_->SetActive(false);
    tile_->SetActive(true);
    EXPECT_FLOAT_EQ(TileY(), 0.0f);
    EXPECT_FALSE(road_->statusRun);
}

}  // namespace
}  // namespace vel::test
