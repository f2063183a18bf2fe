// Ray casts and sphere overlaps: layers, triggers, unlimited length, colliders moved or
// scaled since the last step.
#include "PhysicsFixture.hpp"

#include "platform/core/Layers.hpp"

#include <cmath>

namespace vel::test {
namespace {

using QueryTest = PhysicsTest;

TEST_F(QueryTest, RaycastFindsClosestHitWithPointNormalAndDistance) {
    GameObject* near = Box("Near", {0, 0, 10}, {2, 2, 2});
    Box("Far", {0, 0, 20}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit
    EXPECT_EQ(hit.gameObject, near);
    EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 8.9f));  // too short
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));       // wrong way
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));        // no direction

    // A switched-off collider is out of the world until switched on again.
    near->GetComponent<BoxCollider>()->setEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 19.0f);
    near->GetComponent<BoxCollider>()->setEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);

    const std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FLOAT_EQ(all[0].distance, 9.0f);
    EXPECT_FLOAT_EQ(all[1].distance, 19.0f);
}

TEST_F(QueryTest, UnlimitedRayReachesFarCollidersPrecisely) {
    // A far ceiling and a far floor, as the hero's up and down checks see them.
    Box("Ceiling", {0, 5000, 0}, {4, 2, 4});
    Box("Floor", {3, -1200.5f, -7}, {100, 1, 100});
    RaycastHit up, down;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 1, 0}, up));
    EXPECT_NEAR(up.distance, 4998.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, down));
    EXPECT_NEAR(down.point.y, -1200.0f, 1e-3f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-5f);
    // Starting far outside everything still works.
    EXPECT_TRUE(Physics::Raycast({0, 90000, 0}, {0, -1, 0}, up));
}

TEST_F(QueryTest, RaycastHonoursLayerMaskTriggersAndStartInside) {
    const int terrain = Layers::NameToLayer("QZR-Terrain");
    GameObject* coin = Box("Coin", {0, -1, 0}, {1, 1, 1}, /*trigger=*/true);
    GameObject* barrier = Box("Barrier", {0, -3, 0}, {1, 1, 1});
    barrier->setLayer(Layers::NameToLayer("QZR-Barrier"));
    GameObject* ground = Box("Ground", {0, -6, 0}, {10, 1, 10});
    ground->setLayer(terrain);
    // The hero's own collider around the ray's start is not hit from inside.
    GameObject* hero = Box("Hero", {0, 0, 0}, {1, 2, 1});
    hero->AddComponent<Rigidbody>()->setUseGravity(false);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject, barrier);  // triggers are skipped by default
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit, Physics::kInfinity, kAllLayers, true));
    EXPECT_EQ(hit.gameObject, coin);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit, Physics::kInfinity,
                                 Layers::GetMask({"QZR-Terrain"})));
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit, Physics::kInfinity,
                                  Layers::GetMask({"QZR-Night"})));
    // From above, the hero's collider is an ordinary target with its body reported.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject, hero);
    EXPECT_EQ(hit.rigidbody, hero->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
}

TEST_F(QueryTest, RaycastAgainstRotatedBoxSphereAndCapsule) {
    GameObject* box = Box("Box", {0, 0, 10}, {2, 2, 2});
    box->transform().setEulerAngles({0, 45, 0});  // a corner now faces the ray
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().setPosition({10, 0, 10});
    ball->AddComponent<SphereCollider>(SphereColliderDesc{{}, 1.5f});
    GameObject* pole = GameObject::Create("Pole");
    pole->transform().setPosition({20, 0, 10});
    CapsuleColliderDesc cap;
    cap.radius = 0.5f;
    cap.height = 4.0f;
    cap.direction = 0;  // lying along x
    pole->AddComponent<CapsuleCollider>(cap);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-4f);
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    // From inside the ball along x: the ball is skipped and the capsule's round end is hit
    // at x = 20 - 2 (half its 4 m length).
    ASSERT_TRUE(Physics::Raycast({10, 0, 10}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject, pole);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({21, 5, 10}, {0, -1, 0}, hit));  // its side, from above
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
}

TEST_F(QueryTest, OverlapSphereFindsShapesTouchingIt) {
    struct Case {
        const char* what;
        glm::vec3 center;
        float radius;
        std::vector<std::string> expected;
    };
    Box("Box", {0, 0, 0}, {2, 2, 2});
    Box("Coin", {5, 0, 0}, {1, 1, 1}, /*trigger=*/true);
    GameObject* pole = GameObject::Create("Pole");
    pole->transform().setPosition({0, 0, 10});
    pole->AddComponent<CapsuleCollider>();  // y axis, radius 0.5, height 2
    const std::vector<Case> cases = {
        {"inside the box", {0, 0, 0}, 0.1f, {"Box"}},
        {"touching a face", {2.5f, 0, 0}, 1.5f, {"Box"}},
        {"just short of a corner", {2, 2, 2}, std::sqrt(3.0f) - 0.01f, {}},
        {"reaching a corner", {2, 2, 2}, std::sqrt(3.0f) + 0.01f, {"Box"}},
        {"triggers count", {3.5f, 0, 0}, 2.6f, {"Box", "Coin"}},
        {"capsule end cap", {0, 1.4f, 10}, 0.5f, {"Pole"}},
        {"past the end cap", {0, 1.6f, 10}, 0.5f, {}},
        {"capsule side, missed", {1.1f, 0, 10}, 0.5f, {}},
        {"nothing near", {0, 50, 0}, 3.0f, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (Collider* col : Physics::OverlapSphere(c.center, c.radius)) {
            names.push_back(col->gameObject().name());
        }
        EXPECT_EQ(names, c.expected) << c.what;
    }
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 100.0f, Layers::GetMask({"QZR-Hero"})).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
}

TEST_F(QueryTest, CollidersFollowAMovingParentBeforeAnyStep) {
    // A track segment with a barrier on it scrolls toward the hero every frame.
    GameObject* segment = GameObject::Create("Segment");
    GameObject* barrier = Box("Barrier", {0, 0, 0}, {1, 1, 1});
    barrier->transform().SetParent(&segment->transform(), false);
    barrier->transform().setLocalPosition({0, 0, 30});
    Steps(1);

    segment->transform().setPosition({0, 0, -25});  // no step in between
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.6f).size(), 1u);

    // The same scrolling carries the barrier into a body resting at z = 0.
    GameObject* hero = Ball("Hero", {0, 0, 0}, 0.5f);
    hero->GetComponent<Rigidbody>()->setUseGravity(false);
    auto* log = hero->AddComponent<ContactLog>();
    for (int i = 0; i < 10 && log->enters == 0; ++i) {
        segment->transform().Translate({0, 0, -0.5f}, true);
        Steps(1);
    }
    EXPECT_EQ(log->enters, 1);
    EXPECT_EQ(log->collisions.at(0).gameObject, barrier);
}

TEST_F(QueryTest, ScaledBoxColliderTakesItsObjectsScale) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().setLocalScale({2, 1, 1});
    GameObject* slab = Box("Slab", {0, 0, 0}, {1, 1, 1});
    slab->transform().SetParent(&parent->transform(), false);
    slab->transform().setLocalScale({1, 0.5f, 3});
    auto* box = slab->GetComponent<BoxCollider>();
    box->setCenter({0, -1, 0});  // scaled too: 0.5 m down

    const Bounds b = box->bounds();
    EXPECT_NEAR(b.size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.size().z, 3.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, -0.5f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -0.25f, 1e-5f);

    // Bullet's shape follows too: a ball dropped on it rests on the scaled top, and drops
    // onto the new top when the slab is rescaled at run time (its centre moves with it).
    GameObject* ball = Ball("Ball", {0.8f, 2, 1.2f}, 0.25f);
    Steps(80);
    EXPECT_NEAR(ball->transform().position().y, 0.0f, 0.02f);
    slab->transform().setLocalScale({1, 2, 3});  // 2 m tall, centre 2 m down: top at y = -1
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-5f);
    Steps(80);
    EXPECT_NEAR(ball->transform().position().y, -0.75f, 0.02f);
}

}  // namespace
}  // namespace vel::test
