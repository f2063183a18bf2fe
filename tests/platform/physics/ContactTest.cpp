// Contact and trigger callbacks: begin and end, who receives them, layers, and colliders
// switched off or destroyed while callbacks run.
#include "PhysicsFixture.hpp"

#include "platform/core/Layers.hpp"

namespace vel::test {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, FallingBodyLandsRestsAndEndsContactWhenLifted) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* groundLog = ground->AddComponent<ContactLog>();
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    auto* ballLog = ball->AddComponent<ContactLog>();

    Steps(150);  // 3 s: falls about 2.5 m, lands, settles
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(ball->GetComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
    EXPECT_EQ(ballLog->enters, 1);
    EXPECT_EQ(groundLog->enters, 1);
    EXPECT_EQ(ballLog->exits, 0);

    // What each side saw at impact: the other side, a normal pushing it out, and the
    // approach speed from before the step (about sqrt(2 g h) = 7 m/s downward).
    const Collision& seenByBall = ballLog->collisions.at(0);
    EXPECT_EQ(seenByBall.gameObject, ground);
    EXPECT_EQ(seenByBall.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    ASSERT_GT(seenByBall.contactCount(), 0);
    EXPECT_GT(seenByBall.contacts.back().normal.y, 0.99f);
    EXPECT_NEAR(seenByBall.contacts.back().point.y, 0.0f, 0.1f);
    EXPECT_LT(seenByBall.relativeVelocity.y, -5.0f);
    const Collision& seenByGround = groundLog->collisions.at(0);
    EXPECT_EQ(seenByGround.gameObject, ball);
    EXPECT_EQ(seenByGround.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_LT(seenByGround.contacts.back().normal.y, -0.99f);
    EXPECT_GT(seenByGround.relativeVelocity.y, 5.0f);

    // Lifted away by game code: one end on each side, no new begin.
    ball->transform().setPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(ballLog->exits, 1);
    EXPECT_EQ(groundLog->exits, 1);
    EXPECT_EQ(ballLog->enters, 1);
}

TEST_F(ContactTest, KinematicHeroPassingThroughTriggerEntersAndExitsOnce) {
    GameObject* coin = Box("Coin", {0, 0, 5}, {1, 1, 1}, /*trigger=*/true);
    auto* coinLog = coin->AddComponent<ContactLog>();
    GameObject* hero = Box("Hero", {0, 0, 0}, {1, 2, 1});
    RigidbodyDesc kinematic;
    kinematic.isKinematic = true;
    hero->AddComponent<Rigidbody>(kinematic);
    auto* heroLog = hero->AddComponent<ContactLog>();
    // Scenery touching the trigger reports nothing: no body on either side.
    Box("Wall", {0, 0, 5.5f}, {3, 3, 1});

    for (int i = 0; i < 100; ++i) {
        hero->transform().Translate({0, 0, 0.1f}, true);
        Steps(1);
    }
    EXPECT_EQ(heroLog->triggerEnters, 1);
    EXPECT_EQ(heroLog->triggerExits, 1);
    EXPECT_EQ(coinLog->triggerEnters, 1);
    EXPECT_EQ(coinLog->triggerExits, 1);
    EXPECT_EQ(heroLog->triggerOthers, std::vector<std::string>{"Coin"});
    // Kinematic against scenery is no solid contact.
    EXPECT_EQ(heroLog->enters, 0);
    EXPECT_EQ(coinLog->triggerOthers, std::vector<std::string>{"Hero"});
}

TEST_F(ContactTest, ColliderOnChildReportsToItsObjectAndToTheBodysObject) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* hero = GameObject::Create("Hero");
    hero->transform().setPosition({0, 2, 0});
    RigidbodyDesc d;
    d.constraints = RigidbodyConstraints::FreezeRotation;
    hero->AddComponent<Rigidbody>(d);
    auto* heroLog = hero->AddComponent<ContactLog>();
    GameObject* body = GameObject::Create("Body", &hero->transform());
    body->transform().setLocalPosition({0, 0.5f, 0});
    body->AddComponent<BoxCollider>();
    auto* bodyLog = body->AddComponent<ContactLog>();

    Steps(100);
    EXPECT_EQ(heroLog->enters, 1);
    EXPECT_EQ(bodyLog->enters, 1);
    EXPECT_EQ(heroLog->collisions.at(0).thisCollider, body->GetComponent<BoxCollider>());
    // The box's bottom rests on the ground: the hero's origin sits at y = 0.
    EXPECT_NEAR(hero->transform().position().y, 0.0f, 0.02f);
    EXPECT_NEAR(body->GetComponent<BoxCollider>()->bounds().min().y, 0.0f, 0.02f);
}

TEST_F(ContactTest, HeroColliderShrinkingForARollKeepsItsGroundContact) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* hero = GameObject::Create("Hero");
    RigidbodyDesc d;
    d.constraints = RigidbodyConstraints::FreezeRotation;
    auto* rb = hero->AddComponent<Rigidbody>(d);
    auto* log = hero->AddComponent<ContactLog>();
    GameObject* shape = GameObject::Create("Collider", &hero->transform());
    shape->transform().setLocalPosition({0, 0.5f, 0});
    shape->AddComponent<BoxCollider>();
    Steps(20);
    ASSERT_EQ(log->enters, 1);

    // Half height, half as high: the feet stay on the ground, so the contact goes on.
    shape->transform().setLocalScale({1, 0.5f, 1});
    shape->transform().setLocalPosition({0, 0.25f, 0});
    Steps(10);
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->exits, 0);
    EXPECT_NEAR(hero->transform().position().y, 0.0f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);

    // A kinematic body makes no solid contact with scenery: the contact ends, and comes
    // back when the body is dynamic again.
    rb->setIsKinematic(true);
    Steps(2);
    EXPECT_EQ(log->exits, 1);
    rb->setIsKinematic(false);
    Steps(2);
    EXPECT_EQ(log->enters, 2);
}

TEST_F(ContactTest, IgnoredLayersNeitherCollideNorReport) {
    const int hero = Layers::NameToLayer("QZR-Hero");
    const int barrier = Layers::NameToLayer("QZR-Barrier");
    PhysicsWorld::Get().IgnoreLayerCollision(hero, barrier);
    EXPECT_TRUE(PhysicsWorld::Get().GetIgnoreLayerCollision(barrier, hero));

    GameObject* floor = Box("Barrier", {0, -0.5f, 0}, {10, 1, 10});
    floor->setLayer(barrier);
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.5f);
    ball->setLayer(hero);
    auto* log = ball->AddComponent<ContactLog>();
    Steps(40);
    EXPECT_LT(ball->transform().position().y, -1.0f);  // fell through
    EXPECT_EQ(log->enters, 0);

    // Collisions back on: a ball dropped again lands.
    PhysicsWorld::Get().IgnoreLayerCollision(hero, barrier, false);
    ball->transform().setPosition({0, 1, 0});
    ball->GetComponent<Rigidbody>()->setVelocity({0, 0, 0});
    Steps(60);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(log->enters, 1);
}

TEST_F(ContactTest, ObjectDeactivatedInCallbackEndsItsOtherContactsSafely) {
    // The ball lands on two boxes in the same step; the first enter it hears switches
    // both boxes off. The second box's enter must not arrive; each box that was announced
    // gets its end in the same delivery, and nothing touches a dead pair.
    GameObject* left = Box("Left", {-0.6f, -0.5f, 0}, {1, 1, 1});
    GameObject* right = Box("Right", {0.6f, -0.5f, 0}, {1, 1, 1});
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.8f);
    auto* log = ball->AddComponent<ContactLog>();
    log->onEnter = [&](const Collision&) {
        left->SetActive(false);
        right->SetActive(false);
    };
    Steps(40);
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->exits, 1);  // only the announced box ends
    EXPECT_FALSE(left->GetComponent<BoxCollider>()->inWorld());
    EXPECT_LT(ball->transform().position().y, 0.0f);  // nothing holds it up now
}

TEST_F(ContactTest, ObjectDestroyedInCallbackIsSkippedAndEndsSilently) {
    GameObject* left = Box("Left", {-0.6f, -0.5f, 0}, {1, 1, 1});
    GameObject* right = Box("Right", {0.6f, -0.5f, 0}, {1, 1, 1});
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.8f);
    auto* log = ball->AddComponent<ContactLog>();
    log->onEnter = [&](const Collision& c) {
        DestroyImmediate(c.gameObject == left ? right : left);
        DestroyImmediate(c.gameObject);
    };
    Steps(40);
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->exits, 0);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 1u);
    EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0u);
}

TEST_F(ContactTest, TriggerSwitchedOffWhileInsideReportsExit) {
    GameObject* coin = Box("Coin", {0, 0, 0}, {1, 1, 1}, /*trigger=*/true);
    GameObject* hero = Ball("Hero", {0, 0, 0}, 0.4f);
    hero->GetComponent<Rigidbody>()->setUseGravity(false);
    auto* log = hero->AddComponent<ContactLog>();
    // Collected on entry: the pickup hides itself from inside the callback.
    log->onTriggerEnter = [&](Collider& other) { other.gameObject().SetActive(false); };
    Steps(3);
    EXPECT_EQ(log->triggerEnters, 1);
    EXPECT_EQ(log->triggerExits, 1);
    // Shown again while the hero is still inside: a new entry.
    log->onTriggerEnter = nullptr;
    coin->SetActive(true);
    Steps(2);
    EXPECT_EQ(log->triggerEnters, 2);
}

}  // namespace
}  // namespace vel::test
