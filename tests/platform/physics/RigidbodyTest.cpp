// Rigid bodies: forces by mode, sleep and wake, kinematic switching, gravity, constraints.
#include "PhysicsFixture.hpp"

namespace vel::test {
namespace {

using RigidbodyTest = PhysicsTest;

// Turns gravity off so a body's velocity comes only from what the test applies; the fields not set
// here keep the RigidbodyDesc defaults.
RigidbodyDesc Floating(float mass) {
    RigidbodyDesc d;
    d.mass = mass;
    d.useGravity = false;
    return d;
}

TEST_F(RigidbodyTest, ForceModesScaleWithMassOrNot) {
    struct Case {
        ForceMode mode;
        // Impulse and Force divide by mass, the other two modes ignore it. Force and Acceleration
        // also act over one step only: with dt = 0.02, Force gives 7 x 0.02 = 0.14 to mass 1 and
        // 0.014 to mass 10.
        float expectedLight, expectedHeavy;  // speed after one step, mass 1 and mass 10
    };
    const float dt = Time::fixedDeltaTime();
    const Case cases[] = {
        {ForceMode::VelocityChange, 7.0f, 7.0f},
        {ForceMode::Impulse, 7.0f, 0.7f},
        {ForceMode::Force, 7.0f * dt, 0.7f * dt},
        {ForceMode::Acceleration, 7.0f * dt, 7.0f * dt},
    };
    for (const Case& c : cases) {
        // Each mode starts from a reset engine and world with two new bodies, so speed gained
        // under the previous mode can't add to this one.
        Engine::Get().Reset();
        PhysicsWorld::Get().Reset();
        auto* light = Ball("Light", {0, 0, 0}, 0.5f, Floating(1))->GetComponent<Rigidbody>();
        auto* heavy = Ball("Heavy", {5, 0, 0}, 0.5f, Floating(10))->GetComponent<Rigidbody>();
        light->AddForce({0, -7, 0}, c.mode);
        heavy->AddForce({0, -7, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(light->velocity().y, -c.expectedLight, 1e-4f) << static_cast<int>(c.mode);
        EXPECT_NEAR(heavy->velocity().y, -c.expectedHeavy, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(RigidbodyTest, VelocityKickMovesTheTransform) {
    GameObject* hero = Ball("Hero", {0, 10, 0}, 0.5f, Floating(3));
    auto* rb = hero->GetComponent<Rigidbody>();
    rb->AddForce({0, -5, 0}, ForceMode::VelocityChange);
    Steps(50);  // 1 s
    // 10 - 5 x 1 s = 5. The mass of 3 has no effect because VelocityChange ignores it.
    EXPECT_NEAR(hero->transform().position().y, 5.0f, 1e-3f);
    // Without gravity or contact nothing else stops the body: left at 5 units a second it would
    // sink one more unit in the next 10 steps.
    rb->setVelocity({0, 0, 0});
    rb->setAngularVelocity({0, 0, 0});
    Steps(10);
    EXPECT_NEAR(hero->transform().position().y, 5.0f, 1e-3f);
}

TEST_F(RigidbodyTest, SleepingBodyStaysUntilWokenOrItsGroundGoes) {
    GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // Gravity is on for this ball, so only sleep can hold it at exactly 5.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    Steps(25);
    EXPECT_FLOAT_EQ(ball->transform().position().y, 5.0f);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Steps(25);
    EXPECT_LT(ball->transform().position().y, 4.0f);

    // Put to sleep on a floor; when the floor is switched off the body falls.
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
    // The floor's top is at y = 0 and the ball's radius is 0.5, so it starts 0.1 above contact and
    // has 30 steps to settle before it is put to sleep.
    ball->transform().setPosition({0, 0.6f, 0});
    Steps(30);
    rb->Sleep();
    Steps(5);
    EXPECT_TRUE(rb->IsSleeping());
    // Nothing calls WakeUp here: losing the contact has to wake the body by itself.
    floor->SetActive(false);
    Steps(30);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(ball->transform().position().y, -0.5f);

    // Game code moving a sleeping body wakes it.
    rb->Sleep();
    // Position 3 is set without WakeUp, so ending below 3 proves that the move alone woke the
    // body.
    ball->transform().setPosition({0, 3, 0});
    Steps(10);
    EXPECT_LT(ball->transform().position().y, 3.0f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    GameObject* pusher = Box("Pusher", {0, 0, 0}, {1, 1, 1});
    RigidbodyDesc k;
    k.isKinematic = true;
    auto* prb = pusher->AddComponent<Rigidbody>(k);
    // The pusher's right face is at 0.5 and the crate's left face at 1.0, so contact comes after
    // about five of the 0.1 moves. At the end the pusher's face is at 2.5, so an unpenetrated
    // crate would have its centre near 3.0; the 2.45 bound leaves slack.
    GameObject* crate = Box("Crate", {1.5f, 0, 0}, {1, 1, 1});
    auto* crb = crate->AddComponent<Rigidbody>(Floating(1));
    for (int i = 0; i < 20; ++i) {
        pusher->transform().Translate({0.1f, 0, 0}, true);
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 2.0f, 1e-5f);  // never moved by physics
    EXPECT_NEAR(prb->velocity().x, 5.0f, 1e-3f);                 // 0.1 m per 0.02 s
    EXPECT_GT(crate->transform().position().x, 2.45f);           // shoved ahead
    EXPECT_GT(crb->velocity().x, 0.5f);

    // Switched to dynamic it starts at rest and falls; back to kinematic it stays.
    prb->setIsKinematic(false);
    EXPECT_EQ(prb->velocity(), glm::vec3(0.0f));
    Steps(25);
    const float fallen = pusher->transform().position().y;
    EXPECT_LT(fallen, -0.5f);
    // The body is falling at this moment. The height read just before must still hold 25 steps
    // later, so no leftover fall speed may act on a kinematic body.
    prb->setIsKinematic(true);
    Steps(25);
    EXPECT_FLOAT_EQ(pusher->transform().position().y, fallen);
}

TEST_F(RigidbodyTest, GravityCanBeChangedOrSwitchedOffPerBody) {
    auto* a = Ball("A", {0, 0, 0}, 0.5f)->GetComponent<Rigidbody>();
    auto* b = Ball("B", {5, 0, 0}, 0.5f)->GetComponent<Rigidbody>();
    b->setUseGravity(false);
    // Set after both bodies exist, so it has to reach bodies already in the world: -20 x 10 steps
    // x 0.02 s = -4.
    PhysicsWorld::Get().setGravity({0, -20, 0});
    Steps(10);
    EXPECT_NEAR(a->velocity().y, -4.0f, 1e-3f);
    EXPECT_EQ(b->velocity(), glm::vec3(0.0f));
    // B has gained no speed so far, so ten steps bring it to the same -4 that A had after its
    // first ten.
    b->setUseGravity(true);
    Steps(10);
    EXPECT_NEAR(b->velocity().y, -4.0f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationKeepsTheHeroUpright) {
    // A box dropped on a ledge's edge tips over unless its rotation is frozen.
    Box("Ledge", {-1, -0.5f, 0}, {2, 1, 2});
    auto drop = [&](bool freeze) {
        // The ledge ends at x = 0 and the box spans -0.2 to 0.8, so its centre hangs 0.3 past the
        // edge and its weight turns it over. Its underside starts 0.5 above the ledge.
        GameObject* g = Box(freeze ? "Frozen" : "Free", {0.3f, 1, 0}, {1, 1, 1});
        RigidbodyDesc d;
        if (freeze) d.constraints = RigidbodyConstraints::FreezeRotation;
        g->AddComponent<Rigidbody>(d);
        return g;
    };
    GameObject* free = drop(false);
    Steps(100);
    EXPECT_GT(std::abs(free->transform().eulerAngles().z), 10.0f);
    // Removed at once, so the second box drops onto the same ledge without hitting the first.
    DestroyImmediate(free);
    GameObject* frozen = drop(true);
    Steps(100);
    // glm::quat takes w first, so this is the identity. The comparison is exact: a frozen body may
    // not pick up even a tiny rotation.
    EXPECT_EQ(frozen->transform().rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(frozen->transform().position().y, 0.5f, 0.02f);  // rests on the edge
}

}  // namespace
}  // namespace vel::test
