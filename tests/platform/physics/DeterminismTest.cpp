// The same scene simulated twice in one process ends in bit-identical poses.
#include "PhysicsFixture.hpp"

#include <cstring>

namespace vel::test {
namespace {

using DeterminismTest = PhysicsTest;

// Takes the running hash and returns the next one, so calls chain and their order counts. Unsigned
// overflow simply wraps. It works on raw bytes, so even 0.0 and -0.0 give different results.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A tumbling pile on a scrolling floor, with a kinematic pusher: returns a hash of every
// pose after `steps` steps.
uint64_t RunPile(int steps) {
    GameObject* floor = GameObject::Create("Floor");
    BoxColliderDesc slab;
    slab.size = {20, 1, 20};
    floor->AddComponent<BoxCollider>(slab);
    floor->transform().setPosition({0, -0.5f, 0});
    std::vector<GameObject*> things;
    for (int i = 0; i < 12; ++i) {
        GameObject* g = GameObject::Create("Thing");
        // Thing 7, a box, starts at (0.3, 8.3, 0.2): the small sideways offsets keep the column
        // from being a straight stack.
        g->transform().setPosition({0.3f * static_cast<float>(i % 3),
                                    0.6f + 1.1f * static_cast<float>(i),
                                    0.2f * static_cast<float>(i % 2)});
        g->transform().setEulerAngles(
            {7.0f * static_cast<float>(i), 13.0f * static_cast<float>(i), 0});
        if (i % 3 == 0) {
            g->AddComponent<SphereCollider>();
        } else if (i % 3 == 1) {
            g->AddComponent<BoxCollider>();
        } else {
            g->AddComponent<CapsuleCollider>(CapsuleColliderDesc{{}, 0.3f, 1.2f, 2});
        }
        g->AddComponent<Rigidbody>(RigidbodyDesc{1.0f + 0.5f * static_cast<float>(i)});
        things.push_back(g);
    }
    GameObject* pusher = GameObject::Create("Pusher");
    pusher->AddComponent<BoxCollider>();
    RigidbodyDesc k;
    k.isKinematic = true;
    pusher->AddComponent<Rigidbody>(k);
    pusher->transform().setPosition({-4, 0.5f, 0});

    uint64_t h = 1469598103934665603ull;
    for (int step = 0; step < steps; ++step) {
        // Both moves come before the frame that simulates them. Over 200 steps the pusher goes
        // from x = -4 to 4, right through the pile, and the floor slides 2 m along z.
        pusher->transform().Translate({0.04f, 0, 0}, true);
        floor->transform().Translate({0, 0, -0.01f}, true);
        Engine::Get().Frame(Time::fixedDeltaTime());
    }
    // Hashed in creation order, the same in each run. Floor and pusher are left out, as the loop
    // above sets their paths.
    for (GameObject* g : things) {
        const glm::vec3 p = g->transform().position();
        const glm::quat q = g->transform().rotation();
        h = Fnv(h, &p, sizeof p);
        h = Fnv(h, &q, sizeof q);
    }
    return h;
}

TEST_F(DeterminismTest, SameSceneSameResultAfterReset) {
    const uint64_t first = RunPile(200);
    // Both resets are needed before the second run, which must start from an empty scene as the
    // first did after SetUp.
    Engine::Get().Reset();
    PhysicsWorld::Get().Reset();
    const uint64_t second = RunPile(200);
    EXPECT_EQ(first, second);
    // The pile really moved: the hash is not just the starting poses.
    Engine::Get().Reset();
    PhysicsWorld::Get().Reset();
    // Zero steps skip the simulation loop, so this hashes the starting poses.
    EXPECT_NE(RunPile(0), first);
}

}  // namespace
}  // namespace vel::test
