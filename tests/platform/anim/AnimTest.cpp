// The clip player and the state-machine animator on real objects and clip data.
#include "platform/anim/Animation.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Counts the operations animation events call by name.
class EventCounter : public Behaviour<EventCounter> {
public:
    // Public so that tests can read how often each event fired.
    int opened = 0, steps = 0;
    // The names must match the "call" strings in kClips. Awake runs during AddComponent on an
    // active object, so they are registered before the first Step of a player.
    void Awake() override {
        RegisterCall("Opened", &EventCounter::Opened);
        RegisterCall("Step", &EventCounter::Step);
    }
    void Opened() { ++opened; }
    void Step() { ++steps; }
};

// Keys are [time, x, y, z]. Swing turns Arm from 0 to 90 degrees at 0.5 s and back, while the
// object itself moves 10 along x. Hidden and Shown have no clip, and an exitTime of 1 means the
// end of the state's clip. Changing a number here changes the values worked out in the tests
// below.
const char* kClips = R"({
  "clips": {
    "Swing": {"length": 1.0, "wrap": "loop",
              "bones": {"Arm": {"rotation": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1.0, 0, 0, 0]]},
                        "": {"position": [[0, 0, 0, 0], [1.0, 10, 0, 0]]}},
              "events": [{"time": 0.25, "call": "Step"}]},
    "Open": {"length": 0.5, "bones": {"": {"scale": [[0, 0, 0, 0], [0.5, 1, 1, 1]]}},
             "events": [{"time": 0.5, "call": "Opened"}]},
    "Close": {"length": 0.5, "bones": {"": {"scale": [[0, 1, 1, 1], [0.5, 0, 0, 0]]}}}
  },
  "controllers": {
    "Dialog": {"default": "Hidden",
               "states": {"Hidden": {}, "Open": {"clip": "Open"}, "Shown": {},
                          "Close": {"clip": "Close", "speed": 2}},
               "transitions": [{"from": "Any", "to": "Open", "trigger": "TriOpen"},
                               {"from": "Open", "to": "Shown", "exitTime": 1},
                               {"from": "Shown", "to": "Close", "trigger": "TriClose"},
                               {"from": "Close", "to": "Hidden", "exitTime": 1}]}
  }})";

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty world, so no object of an earlier test is stepped along with this
        // one's.
        Engine::Get().Reset();
        lib_ = AnimationLibrary::Parse(kClips, "test.json");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use lib_
        // without checking it.
        ASSERT_TRUE(lib_);
    }
    void TearDown() override { Engine::Get().Reset(); }
    std::shared_ptr<const AnimationLibrary> lib_;
};

TEST_F(AnimTest, ClipPlayerLoopsAndFiresEventsEveryCycle) {
    GameObject* root = GameObject::Create("Figure");
    // The clip finds its bone by object name, so this child has to be called "Arm".
    GameObject* arm = GameObject::Create("Arm", &root->transform());
    auto* counter = root->AddComponent<EventCounter>();
    auto* anim = root->AddComponent<Animation>();
    anim->AddClip(lib_->clip("Swing"));
    EXPECT_FLOAT_EQ(anim->ClipLength("Swing"), 1.0f);
    ASSERT_TRUE(anim->Play("Swing", 2.0f));
    anim->Step(0.125f);  // 0.25 s into the clip at speed 2
    // 0.25 s is halfway to the key at 0.5 s, so 90 degrees gives 45. The root is a quarter of the
    // way through its 10 units, at 2.5.
    EXPECT_NEAR(arm->transform().localEulerAngles().x, 45.0f, 0.5f);
    EXPECT_NEAR(root->transform().localPosition().x, 2.5f, 1e-4f);
    for (int i = 0; i < 8; ++i) anim->Step(0.125f);  // 2.25 clip seconds in all
    EXPECT_TRUE(anim->isPlaying());
    // 2.25 s wraps to 0.25 s in the third cycle. The event at 0.25 s was passed at 0.25, 1.25 and
    // 2.25 s, so it fired three times; a time hit exactly at the end of a step counts once.
    EXPECT_NEAR(anim->time(), 0.25f, 1e-4f);
    EXPECT_EQ(counter->steps, 3);
    // Asking for an unknown clip returns false and must leave the current one playing.
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_TRUE(anim->IsPlaying("Swing"));
}

TEST_F(AnimTest, OnceStopsOnTheLastPoseAndEventsAtTheEndFire) {
    GameObject* root = GameObject::Create("Panel");
    auto* counter = root->AddComponent<EventCounter>();
    auto* anim = root->AddComponent<Animation>();
    anim->AddClip(lib_->clip("Open"));
    anim->AddClip(lib_->clip("Swing"));
    anim->Play("Open");
    anim->Step(0.3f);
    EXPECT_TRUE(anim->isPlaying());
    // 0.6 s in all runs past the 0.5 s clip. The pose is held at the last key, scale 1, and the
    // event sitting exactly on the end still fires although the player stops in this same step.
    anim->Step(0.3f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(root->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(counter->opened, 1);
    // A looping clip played once by request ends too.
    anim->Play("Swing", 1.0f, WrapMode::Once);
    anim->Step(1.5f);
    EXPECT_FALSE(anim->isPlaying());
    // Time is held at 1.0 s, giving x = 10; a looping clip would have wrapped to 0.5 s and x = 5.
    EXPECT_NEAR(root->transform().localPosition().x, 10.0f, 1e-4f);
}

TEST_F(AnimTest, AnimatorTriggersExitTimesAndEvents) {
    GameObject* dialog = GameObject::Create("Dialog");
    auto* counter = dialog->AddComponent<EventCounter>();
    auto* animator = dialog->AddComponent<Animator>();
    animator->controller = lib_->controller("Dialog");
    // The first step brings the animator into the default state.
    animator->Step(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Hidden");
    animator->SetTrigger("TriClose");  // no transition from Hidden uses it: it waits
    animator->SetTrigger("TriOpen");
    animator->Step(0.016f);
    EXPECT_EQ(animator->currentStateName(), "Open");
    // Taking a transition uses up its trigger; otherwise the transition from Any would start Open
    // again.
    EXPECT_FALSE(animator->IsTriggerSet("TriOpen"));
    // The step that enters a state shows its pose at time 0. Had the 0.016 s been applied as well,
    // the scale would be 0.032.
    EXPECT_EQ(dialog->transform().localScale(), glm::vec3(0.0f));
    // 0.25 s of the 0.5 s clip gives half the scale.
    animator->Step(0.25f);
    EXPECT_NEAR(dialog->transform().localScale().x, 0.5f, 1e-4f);
    animator->Step(0.3f);  // past the end: the event fires, exit time moves on
    EXPECT_EQ(counter->opened, 1);
    EXPECT_EQ(animator->currentStateName(), "Shown");
    animator->Step(0.016f);  // the waiting TriClose now applies
    EXPECT_EQ(animator->currentStateName(), "Close");
    animator->Step(0.3f);  // speed 2: 0.6 clip seconds, past the end
    // A second short step leaves room for the exit to Hidden to be taken one step after the clip
    // has ended.
    animator->Step(0.01f);
    EXPECT_EQ(animator->currentStateName(), "Hidden");
    // ResetTrigger withdraws a trigger; Play starts a state from its beginning.
    animator->SetTrigger("TriOpen");
    // Open can be reached from Any, so a trigger that was still set would open the dialog on the
    // next step.
    animator->ResetTrigger("TriOpen");
    animator->Step(0.016f);
    EXPECT_EQ(animator->currentStateName(), "Hidden");
    EXPECT_TRUE(animator->Play("Open"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_FALSE(animator->Play("Nowhere"));
}

TEST_F(AnimTest, UnscaledAnimatorRunsWhileTheGameIsPaused) {
    for (auto mode : {AnimatorUpdateMode::Normal, AnimatorUpdateMode::UnscaledTime}) {
        // Each pass needs its own world, or the dialog of the first mode would be stepped along
        // with the second.
        Engine::Get().Reset();
        GameObject* dialog = GameObject::Create("Pause");
        auto* animator = dialog->AddComponent<Animator>();
        animator->controller = lib_->controller("Dialog");
        animator->updateMode = mode;
        animator->SetTrigger("TriOpen");
        Time::setTimeScale(0.0f);
        // 40 frames are about 0.67 s of real time, longer than the 0.5 s Open clip. The normal
        // animator still takes the trigger but its clip time stands still, so it stays in Open;
        // the unscaled one reaches the end and moves on to Shown.
        for (int i = 0; i < 40; ++i) Engine::Get().Frame(1.0 / 60.0);
        // The time scale is global, so it is put back before the next pass.
        Time::setTimeScale(1.0f);
        EXPECT_EQ(animator->currentStateName(),
                  mode == AnimatorUpdateMode::Normal ? "Open" : "Shown");
    }
}

TEST_F(AnimTest, BadClipDataNamesFileAndPath) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each case has one fault, and the expected text is a prefix: file, then the path down to the
    // faulty key, with a list index where there is one.
    for (Case c : {Case{R"({"clips": {"Run": {"bones": {"Leg": {"rotation": [[0, 1, 2]]}}}}})",
                        "bad.json: clips.Run.bones.Leg.rotation[0]: expected [time, x, y, z]"},
                   Case{R"({"clips": {"Run": {"wrap": "forever"}}})", "bad.json: clips.Run.wrap"},
                   Case{R"({"clips": {"Run": {"bones": {"Leg": {"spin": []}}}}})",
                        "bad.json: clips.Run.bones.Leg.spin: unknown channel"},
                   Case{R"({"controllers": {"D": {"states": {"A": {"clip": "Nope"}}}}})",
                        "bad.json: controllers.D.states.A.clip: no clip named"},
                   Case{R"({"clips": [)", "bad.json: not valid JSON"}}) {
        std::string error;
        // A single fault rejects the whole library, so callers get null and never a partly filled
        // one.
        EXPECT_EQ(AnimationLibrary::Parse(c.json, "bad.json", &error), nullptr);
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
    std::string error;
    EXPECT_EQ(AnimationLibrary::Load("/no/such/clips.json", &error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(AnimTest, ShippedClipFilesLoad) {
    for (const char* f : {"anim/runner.json", "anim/props.json"}) {
        std::string error;
        auto lib = AnimationLibrary::Load(DataDir() / f, &error);
        // Stops before lib is dereferenced below and prints the parser's own message.
        ASSERT_TRUE(lib) << error;
        EXPECT_FALSE(lib->clips.empty());
    }
}

}  // namespace
}  // namespace vel::test
