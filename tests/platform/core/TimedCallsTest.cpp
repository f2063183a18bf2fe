// Fixed steps, time scale, timed calls by name and step-wise routines.
#include "EngineFixture.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"

#include <set>
#include <vector>

namespace vel::test {
namespace {

// Runs the engine a set number of frames at 60 per second and counts what fired by then. The
// behaviours register their Tick method under a name, since Invoke and its relatives find calls by
// name, and routines log each stage they reach. Frame counts are mostly chosen a little past the
// due time, so that rounding in the summed frame times does not decide a result. The random number
// test at the end needs no engine.
class Counter : public Behaviour<Counter> {
  public:
    int ticks = 0, fixed = 0;
    std::vector<float> times;
    // Registered in the constructor, so the name is known before a test can call Invoke.
    Counter() { RegisterCall("Tick", &Counter::Tick); }
    void Tick() {
        ++ticks;
        times.push_back(Time::time());
    }
    void FixedUpdate() override { ++fixed; }
};

using TimedCallsTest = EngineTest;

// Starts its call from inside a fixed step, as the game's power-up panels do.
class StepInvoker : public Behaviour<StepInvoker> {
  public:
    bool armed = false;
    int ticks = 0;
    StepInvoker() { RegisterCall("Tick", &StepInvoker::Tick); }
    void Tick() { ++ticks; }
    void FixedUpdate() override {
        if (!armed) return;
        // Cleared before the call starts, so arming once gives one Invoke however many fixed steps
        // follow.
        armed = false;
        Invoke("Tick", 0.3f);
    }
};

// After the steps restart (a run's start), a call timed inside a step falls on the same
// frame whatever part of a step the frames before had left over.
TEST_F(TimedCallsTest, RestartedStepsTimeCallsAlikeWhateverCameBefore) {
    // Returns how many frames pass between arming the component and its Tick, after a given number
    // of frames has run. The engine is reset on each call, so no object carries over.
    auto framesUntilTick = [&](int framesBefore) {
        Engine::Get().Reset();
        auto* c = GameObject::Create("c")->AddComponent<StepInvoker>();
        Frames(framesBefore);
        Time::RestartFixedSteps();
        c->armed = true;
        int n = 0;
        // The cap ends the loop if the call never comes; the check that first is below 200 then
        // reports it.
        while (c->ticks == 0 && n < 200) {
            Frames(1);
            ++n;
        }
        return n;
    };
    const int first = framesUntilTick(10);
    EXPECT_LT(first, 200);
    // A frame is 5/6 of a fixed step, so the leftover repeats every six frames and 10 to 15 cover
    // each of its values. 1000 frames leave the same share as 10, but after far more additions.
    for (int before : {11, 12, 13, 14, 15, 1000})
        EXPECT_EQ(framesUntilTick(before), first) << before;
}

TEST_F(TimedCallsTest, FixedStepsComeFromTheAccumulator) {
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    Frames(60);  // one second at 60 fps
    // 50 steps in one second means a step of 0.02 s.
    EXPECT_EQ(c->fixed, 50);
    Time::setTimeScale(0);
    Frames(60);
    EXPECT_EQ(c->fixed, 50) << "no fixed step at time scale 0";
    Time::setTimeScale(2);
    // 30 frames at double speed are one second of game time, hence 50 more steps.
    Frames(30);
    EXPECT_EQ(c->fixed, 100);
}

TEST_F(TimedCallsTest, InvokeRepeatCancel) {
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    c->Invoke("Tick", 0.5f);
    c->Invoke("Tick", 0.5f);  // a second start adds a second call
    EXPECT_TRUE(c->IsInvoking("Tick"));
    // 29 frames are 0.483 s, just short of the delay; two more make 0.517 s and both calls have
    // fired.
    Frames(29);
    EXPECT_EQ(c->ticks, 0);
    Frames(2);
    EXPECT_EQ(c->ticks, 2);
    EXPECT_FALSE(c->IsInvoking());

    c->InvokeRepeating("Tick", 0.1f, 0.25f);
    Frames(61);  // ~1.0 s: at 0.1, 0.35, 0.6, 0.85
    // The two earlier ticks plus four repeats; the fifth would be due at 1.1 s.
    EXPECT_EQ(c->ticks, 6);
    c->CancelInvoke("Tick");
    Frames(60);
    EXPECT_EQ(c->ticks, 6);

    c->Invoke("Tick", 0.1f);
    c->InvokeRepeating("Tick", 0.1f, 0.1f);
    // Without a name it drops the single call and the repeating one alike.
    c->CancelInvoke();
    Frames(30);
    EXPECT_EQ(c->ticks, 6);
}

TEST_F(TimedCallsTest, TimedCallsStopAtTimeScaleZero) {
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    c->Invoke("Tick", 0.2f);
    Time::setTimeScale(0);
    Frames(120);
    EXPECT_EQ(c->ticks, 0);
    Time::setTimeScale(1);
    // The delay of 0.2 s is 12 frames of game time. The 120 frames at scale 0 count for nothing,
    // so it still has to run in full.
    Frames(13);
    EXPECT_EQ(c->ticks, 1);
}

class Waiter : public Behaviour<Waiter> {
  public:
    std::vector<std::string> steps;
    bool flag = false;
    Routine Child() {
        steps.push_back("child-begin");
        co_await WaitSeconds(0.1f);
        steps.push_back("child-end");
    }
    Routine Main() {
        steps.push_back("begin");
        co_await WaitRealSeconds(0.5f);
        steps.push_back("real");
        // The condition captures this, so the component has to exist for as long as the routine
        // waits on it.
        co_await WaitUntil([this] { return flag; });
        steps.push_back("cond");
        // Waits for the whole child routine, so "child-end" is logged before "after-child".
        co_await Child();
        steps.push_back("after-child");
        co_await WaitSeconds(1.0f);
        steps.push_back("game");
    }
};

TEST_F(TimedCallsTest, RoutinesWaitForRealTimeConditionsAndChildren) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    w->StartRoutine(w->Main());
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"})) << "runs to its first wait at once";
    Time::setTimeScale(0);
    Frames(31);
    EXPECT_EQ(w->steps.back(), "real") << "real-time waits go on at time scale 0";
    w->flag = true;
    // One frame is enough to notice the flag, log "cond" and run the child up to its own first
    // wait.
    Frames(1);
    EXPECT_EQ(w->steps.back(), "child-begin");
    Frames(30);
    EXPECT_EQ(w->steps.back(), "child-begin") << "game-time waits stop at time scale 0";
    Time::setTimeScale(1);
    Frames(8);
    EXPECT_EQ(w->steps.back(), "after-child");
    Frames(61);
    EXPECT_EQ(w->steps.back(), "game");
    EXPECT_EQ(Engine::Get().routineCount(), 0u);
}

// Switching the object off ends the routine for good, and switching it on again does not resume
// it. 60 frames are well past the 0.5 s wait, so a surviving routine would have logged "real".
TEST_F(TimedCallsTest, RoutinesEndWithTheirObjectsActivity) {
    GameObject* g = GameObject::Create("w");
    auto* w = g->AddComponent<Waiter>();
    w->StartRoutine(w->Main());
    g->SetActive(false);
    g->SetActive(true);
    Frames(60);
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(Engine::Get().routineCount(), 0u);
}

TEST(RandomTest, SeededDrawsRepeatAndStayInRange) {
    Random::Seed(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 100));
    Random::Seed(42);
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
        int v = Random::Range(0, 100);
        EXPECT_EQ(v, a[static_cast<size_t>(i)]);
        seen.insert(v);
    }
    for (int v : seen) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 100) << "the upper bound is exclusive";
    }
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        // Unlike the integer form, the upper bound itself is accepted here.
        EXPECT_LE(f, 2.5f);
    }
}

}  // namespace
}  // namespace vel::test
