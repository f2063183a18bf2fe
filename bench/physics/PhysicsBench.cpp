// Physics figures on a run-like scene: 30 track segments of 10 colliders each (ground,
// barriers, coin triggers) scrolling toward a dynamic hero every step, and ray casts.
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Physics.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vel;

// Segments start at z = 0, 20, ... 580, a loop 600 units long. With 10 colliders each, the track
// has 300, and the hero adds one more.
constexpr int kSegments = 30;
constexpr float kSegmentLength = 20.0f;

// Builds the scene in the process-wide engine and physics world and clears both again at the end,
// so two Tracks must not be alive at once. The object pointers are of use only until the
// destructor resets the engine.
struct Track {
    std::vector<GameObject*> segments;
    GameObject* hero = nullptr;

    Track() {
        Engine::Get().Reset();
        PhysicsWorld::Get().Reset();
        const int terrain = Layers::NameToLayer("QZR-Terrain");
        const int barrier = Layers::NameToLayer("QZR-Barrier");
        for (int s = 0; s < kSegments; ++s) {
            GameObject* seg = GameObject::Create("Segment");
            seg->transform().setPosition({0, 0, kSegmentLength * static_cast<float>(s)});
            // Parts are children placed in local coordinates, so moving a segment's transform
            // carries all ten colliders with it.
            auto add = [&](const glm::vec3& pos, const glm::vec3& size, bool trigger, int layer) {
                GameObject* g = GameObject::Create("Part", &seg->transform());
                g->transform().setLocalPosition(pos);
                g->setLayer(layer);
                BoxColliderDesc d;
                d.size = size;
                d.isTrigger = trigger;
                g->AddComponent<BoxCollider>(d);
            };
            // One unit thick and centred at -0.5, the ground has its top at y = 0. Its length
            // equals the segment spacing, so neighbours meet without a gap.
            add({0, -0.5f, 0}, {15, 1, kSegmentLength}, false, terrain);  // ground
            add({-5, 1, 4}, {2, 2, 1}, false, barrier);
            add({5, 1, 12}, {2, 2, 1}, false, barrier);
            add({-7.5f, 2, 0}, {0.5f, 4, kSegmentLength}, false, barrier);  // side walls
            add({7.5f, 2, 0}, {0.5f, 4, kSegmentLength}, false, barrier);
            // Coins sit at z = -8, -4, 0, 4 and 8 in the middle lane.
            for (int c = 0; c < 5; ++c) {
                add({0, 1, -8.0f + 4.0f * static_cast<float>(c)}, {1, 1, 1}, true, 12);  // coins
            }
            segments.push_back(seg);
        }
        hero = GameObject::Create("Hero");
        hero->setLayer(Layers::NameToLayer("QZR-Hero"));
        hero->transform().setPosition({0, 0, -1});
        RigidbodyDesc body;
        // Contacts can push the hero but not tip it over.
        body.constraints = RigidbodyConstraints::FreezeRotation;
        hero->AddComponent<Rigidbody>(body);
        GameObject* collider = GameObject::Create("Collider", &hero->transform());
        collider->transform().setLocalPosition({0, 0.5f, 0});
        collider->AddComponent<BoxCollider>();
        // These steps also scroll the track by 20 * 0.3 = 6 units, with the hero held in the left
        // lane, so measuring starts from a track already in motion.
        for (int i = 0; i < 20; ++i) Step(0);  // settle on the ground
    }
    ~Track() {
        Engine::Get().Reset();
        PhysicsWorld::Get().Reset();
    }

    // Scrolls every segment (recycling those behind the hero to the front), then steps.
    void Step(long frame) {
        const float d = 0.3f;  // 15 m/s
        for (GameObject* seg : segments) {
            glm::vec3 p = seg->transform().position();
            p.z -= d;
            // Adding the full loop length instead of setting a fixed position keeps the spacing: a
            // segment at -20.1 goes to 579.9.
            if (p.z < -kSegmentLength) p.z += kSegmentLength * kSegments;
            seg->transform().setPosition(p);
        }
        // The lane changes every 40 frames: x is -5 for frames 0-39, 0 for 40-79, 5 for 80-119,
        // then -5 again. Height is left to the simulation, while z is put back to -1 so that
        // collisions can't carry the hero along.
        hero->transform().setPosition(
            {(frame / 40) % 3 * 5.0f - 5.0f, hero->transform().position().y, -1});
        PhysicsWorld::Get().PhysicsStep(Time::fixedDeltaTime());
        PhysicsWorld::Get().DispatchPhysicsEvents();
    }
};

// The track is built before the timed loop, so set-up and settling are not measured. The counters
// are read after the loop and show the final state, not an average.
void BM_StepScrollingTrack(benchmark::State& state) {
    Track track;
    long frame = 0;
    for (auto _ : state) track.Step(frame++);
    state.counters["colliders"] = static_cast<double>(PhysicsWorld::Get().colliderCount());
    state.counters["touching"] = static_cast<double>(PhysicsWorld::Get().touchingPairCount());
    state.counters["heroY"] = track.hero->transform().position().y;
}
BENCHMARK(BM_StepScrollingTrack)->Unit(benchmark::kMicrosecond);

// 100 unlimited ray casts (down and up from the hero's height across the lanes) after the
// track moved: the first one pays for bringing Bullet up to date.
void BM_Raycast100(benchmark::State& state) {
    Track track;
    long frame = 0;
    long hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        track.Step(frame++);
        // Moves every segment once more after the step, so the colliders have changed since the
        // last simulation when timing resumes.
        for (GameObject* seg : track.segments) seg->transform().Translate({0, 0, -0.01f}, true);
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            RaycastHit hit;
            // Rays cycle through x = -5, 0, 5 and advance one unit in z; even ones go down and odd
            // ones up. Ray 0 starts at (-5, 1, 0) going down, ray 1 at (0, 1, 1) going up.
            const glm::vec3 from{static_cast<float>(i % 3) * 5.0f - 5.0f, 1.0f,
                                 static_cast<float>(i)};
            hits += Physics::Raycast(from, {0, (i % 2) ? 1.0f : -1.0f, 0}, hit) ? 1 : 0;
        }
    }
    state.counters["hitsPerBatch"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast100)->Unit(benchmark::kMicrosecond);

// The same 100 rays with nothing moved in between: the queries alone.
void BM_Raycast100Still(benchmark::State& state) {
    // The constructor ends with a physics step and the loop moves nothing, so no transform changes
    // between batches.
    Track track;
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            RaycastHit hit;
            const glm::vec3 from{static_cast<float>(i % 3) * 5.0f - 5.0f, 1.0f,
                                 static_cast<float>(i)};
            hits += Physics::Raycast(from, {0, (i % 2) ? 1.0f : -1.0f, 0}, hit) ? 1 : 0;
        }
    }
    state.counters["hitsPerBatch"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast100Still)->Unit(benchmark::kMicrosecond);

// Spheres of radius 10 advance by one unit along the track, so neighbouring queries overlap
// heavily and a collider is counted once for each sphere that finds it. foundPerBatch is therefore
// a sum over 100 queries, not a number of distinct colliders.
void BM_OverlapSphere100(benchmark::State& state) {
    Track track;
    long found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            found += static_cast<long>(
                Physics::OverlapSphere({0, 1, static_cast<float>(i)}, 10.0f).size());
        }
    }
    state.counters["foundPerBatch"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
