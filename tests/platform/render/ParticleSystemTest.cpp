// Particle systems: bursts, steady emission, one-shot end, looping, children.
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/ParticleSystem.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Needs no window: most tests advance the particles by calling Simulate themselves, so the elapsed
// time is exact.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    // Starts from a silent system: it neither plays by itself nor emits at a steady rate. The 10 s
    // lifetime outlasts the burst cases, so there the particle count equals the number emitted.
    ParticleSystem* Make(const char* name, Transform* parent = nullptr) {
        auto* ps = GameObject::Create(name, parent)->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->emissionRate = 0;
        ps->lifetimeMin = ps->lifetimeMax = 10.0f;
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstsFireOncePerCycleAndRepeatWhenLooping) {
    struct Case {
        bool looping;
        float simulated;
        // Looping for 2.6 s passes bursts at 0, 0.5, 1, 1.5, 2 and 2.5, so 3 x (5 + 8) = 39; at
        // 1.2 s it is 5 + 8 + 5 = 18. Without looping the count stays at 13.
        size_t expected;
    };
    // Bursts of 5 at 0 and 8 at 0.5 in a 1 s cycle.
    for (Case c : {Case{false, 0.0f, 5}, Case{false, 0.6f, 13}, Case{false, 2.5f, 13},
                   Case{true, 0.6f, 13}, Case{true, 1.2f, 18}, Case{true, 2.6f, 39}}) {
        ParticleSystem* ps = Make("Burst");
        ps->duration = 1.0f;
        ps->looping = c.looping;
        ps->bursts = {{0.0f, 5}, {0.5f, 8}};
        ps->Play();
        // The small margin keeps rounding in t from adding a step: 0.6 must run six steps, not
        // seven. For 0 no step runs, so Play itself has to fire the burst at time 0.
        for (float t = 0; t + 1e-4f < c.simulated; t += 0.1f) ps->Simulate(0.1f);
        EXPECT_EQ(ps->particleCount(), c.expected) << "looping " << c.looping << " after " << c.simulated;
        Destroy(&ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, RateLifetimeAndEnd) {
    ParticleSystem* ps = Make("Rate");
    ps->emissionRate = 20.0f;
    ps->duration = 1.0f;
    ps->looping = false;
    ps->lifetimeMin = ps->lifetimeMax = 0.5f;
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    for (int i = 0; i < 5; ++i) ps->Simulate(0.05f);  // 0.25 s at 20/s
    EXPECT_EQ(ps->particleCount(), 5u);
    for (int i = 0; i < 20; ++i) ps->Simulate(0.05f);  // cycle over: no more emission
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // the last particles are still alive
    // At 20 a second and 0.5 s of life, no more than 10 can be alive together.
    EXPECT_LE(ps->particleCount(), 10u);
    // 0.6 s outlasts the 0.5 s lifetime, so the last particle dies, and only then does isPlaying
    // turn false.
    for (int i = 0; i < 12; ++i) ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, GravitySizeColourAndCap) {
    ParticleSystem* ps = Make("Fall");
    ps->speedMin = ps->speedMax = 0.0f;
    ps->gravity = {0, -10, 0};
    ps->maxParticles = 3;
    // Emit works without Play, and the cap cuts the request for 10 down to 3.
    ps->Emit(10);
    ASSERT_EQ(ps->particleCount(), 3u);
    ps->Simulate(0.5f);
    // One step of 0.5 s gives a speed of -5, and moving by that new speed gives -2.5. The exact
    // curve would give only -1.25, so this bound relies on velocity being updated before position.
    EXPECT_LT(ps->particles()[0].position.y, -2.0f);
    ps->sizeStart = 1.0f, ps->sizeEnd = 0.0f;
    ps->colorStart = {1, 0, 0, 1}, ps->colorEnd = {0, 0, 1, 0};
    // The argument is the fraction of life passed, not seconds: a quarter of the way from 1 to 0
    // is 0.75.
    EXPECT_FLOAT_EQ(ps->SizeAt(0.25f), 0.75f);
    EXPECT_EQ(ps->ColorAt(0.5f), glm::vec4(0.5f, 0, 0.5f, 0.5f));
}

TEST_F(ParticleSystemTest, ChildrenPlayAndStopWithTheParent) {
    ParticleSystem* parent = Make("Parent");
    ParticleSystem* child = Make("Child", &parent->transform());
    child->bursts = {{0.0f, 4}};
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 4u);
    // Besides stopping the child, this call removes its living particles, which would otherwise
    // last 10 s.
    parent->Stop(true, true);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 0u);
    parent->Play(false);
    EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWithTheFrameLoop) {
    // Doesn't use Make, which turns playOnAwake off. The rate is set before the first frame, so it
    // applies from the start.
    auto* ps = GameObject::Create("Auto")->AddComponent<ParticleSystem>();
    ps->emissionRate = 100.0f;
    Engine::Get().Frame(0.1);
    Engine::Get().Frame(0.1);
    EXPECT_TRUE(ps->isPlaying());
    // 0.2 s at 100 a second would give 20; the low bound allows for a first frame that only starts
    // the system.
    EXPECT_GT(ps->particleCount(), 5u);
}

}  // namespace
}  // namespace vel::test
