// Component hooks, activity, copies, destruction and the order of one frame.
#include "EngineFixture.hpp"

#include "platform/core/GameObject.hpp"

#include <string>
#include <vector>

namespace vel::test {
namespace {

// Runs the engine frame by frame and checks the order in which its hooks are called. Recorder
// components and small engine systems append a word to one log shared by the whole process, and
// the tests compare that log with an expected list. The fixture empties it before each test, and
// tests empty it again between steps. Systems are registered by pointer and live on the test's
// stack, so they have to be removed before the test ends. The later tests cover copying,
// searching, parenting and scene changes by looking at the objects themselves.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public Behaviour<Recorder> {
  public:
    // Prefix of each log entry. AddComponent on an active object runs Awake and OnEnable before a
    // test can change the tag, so those two are logged as "r".
    std::string tag = "r";
    Recorder* buddy = nullptr;  // remapped on copy
    void Awake() override { Log().push_back(tag + ":Awake"); }
    void OnEnable() override { Log().push_back(tag + ":OnEnable"); }
    void Start() override { Log().push_back(tag + ":Start"); }
    void FixedUpdate() override {
        if (logFixed) Log().push_back(tag + ":FixedUpdate");
    }
    // Turned off where the expected log must not depend on how many fixed steps fall into a frame.
    bool logFixed = true;
    void Update() override { Log().push_back(tag + ":Update"); }
    void LateUpdate() override { Log().push_back(tag + ":LateUpdate"); }
    void OnDisable() override { Log().push_back(tag + ":OnDisable"); }
    void OnDestroy() override { Log().push_back(tag + ":OnDestroy"); }
    // A copied component still holds the pointer of its original. Map returns the matching copy if
    // the target was inside the copied tree, and otherwise the same pointer.
    void RemapReferences(const CloneMap& map) override { buddy = map.Map(buddy); }
};

// Logs plain words for the engine's stages, so one expected list can show where they fall among
// the component hooks.
class StepSystem : public EngineSystem {
  public:
    void BeginFrame() override { Log().push_back("input"); }
    void PhysicsStep(float) override { Log().push_back("physics"); }
    void DispatchPhysicsEvents() override { Log().push_back("contacts"); }
    void Render() override { Log().push_back("render"); }
};

// Logs every hook under its own name.
class NamedSystem : public EngineSystem {
  public:
    explicit NamedSystem(std::string name) : name_(std::move(name)) {}
    void BeginFrame() override { Log().push_back(name_ + ":begin"); }
    void PhysicsStep(float) override { Log().push_back(name_ + ":step"); }
    void DispatchPhysicsEvents() override { Log().push_back(name_ + ":contacts"); }
    void Render() override { Log().push_back(name_ + ":render"); }
    void EndFrame() override { Log().push_back(name_ + ":end"); }

  private:
    std::string name_;
};

class LifecycleTest : public EngineTest {
  protected:
    // The log is cleared after the engine reset, so entries from objects the reset destroys do not
    // leak into the test.
    void SetUp() override {
        EngineTest::SetUp();
        Log().clear();
    }
};

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    StepSystem sys;
    Engine::Get().AddSystem(&sys, FramePhase::input);
    GameObject* g = GameObject::Create("hero");
    g->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, while Start waits for the first frame.
    EXPECT_EQ(Log(), (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    Log().clear();
    // A frame of 0.02 s holds exactly one fixed step here, so FixedUpdate and physics each appear
    // once. Start comes even before the systems' BeginFrame.
    Engine::Get().Frame(0.02);
    EXPECT_EQ(Log(), (std::vector<std::string>{"r:Start", "input", "r:FixedUpdate", "physics",
                                               "contacts", "r:Update", "r:LateUpdate", "render"}));
    // sys is a local variable, and the engine would otherwise keep a pointer to it after the test.
    Engine::Get().RemoveSystem(&sys);
}

// Every hook visits the services phase by phase, whatever order they were added in; two
// services of one phase keep the order they were added in, and one added again goes last.
TEST_F(LifecycleTest, ServicesRunByPhase) {
    NamedSystem control("control"), input("input"), ui("ui"), web("web"), race("race"),
        session("session"), physics("physics"), render("render");
    auto& engine = Engine::Get();
    // Added mostly against the phase order, so a loop that simply kept the order of adding would
    // fail.
    engine.AddSystem(&render, FramePhase::render);
    engine.AddSystem(&physics, FramePhase::physics);
    engine.AddSystem(&session, FramePhase::session);
    engine.AddSystem(&race, FramePhase::network);
    engine.AddSystem(&ui, FramePhase::ui);
    engine.AddSystem(&input, FramePhase::input);
    engine.AddSystem(&control, FramePhase::control);
    engine.AddSystem(&web, FramePhase::network);
    // Removing race and adding it again puts it behind web, although it was added to the network
    // phase first.
    engine.RemoveSystem(&race);
    engine.AddSystem(&race, FramePhase::network);
    engine.AddSystem(&race, FramePhase::control);  // already in the loop: stays where it is

    // Builds the expected log hook by hook: all systems get one hook before any gets the next. For
    // {"a", "b"} it starts a:begin, b:begin, a:step, b:step.
    auto expect = [](std::vector<std::string> names) {
        std::vector<std::string> log;
        for (const char* hook : {"begin", "step", "contacts", "render", "end"})
            for (const auto& n : names) log.push_back(n + ":" + hook);
        return log;
    };
    Engine::Get().Frame(0.02);
    EXPECT_EQ(Log(),
              expect({"control", "input", "ui", "web", "race", "session", "physics", "render"}));

    Log().clear();
    // Removing systems must close the gaps without changing the order of the rest.
    engine.RemoveSystem(&web);
    engine.RemoveSystem(&control);
    Engine::Get().Frame(0.02);
    EXPECT_EQ(Log(), expect({"input", "ui", "race", "session", "physics", "render"}));
    // The six systems still registered are locals, so they must leave the loop before the test
    // returns.
    for (EngineSystem* s :
         std::initializer_list<EngineSystem*>{&input, &ui, &race, &session, &physics, &render})
        engine.RemoveSystem(s);
}

TEST_F(LifecycleTest, ActivityAndDestroy) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->tag = "c";
    r->logFixed = false;
    // The child keeps its own active flag, but an inactive parent makes it inactive in the
    // hierarchy. OnDisable runs inside this call, not in the next frame.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(Log().back(), "c:OnDisable");
    Log().clear();
    Frames(1);
    EXPECT_TRUE(Log().empty()) << "an inactive component gets no Start or Update";
    // OnEnable runs at once and Start in the following frame. Awake is not repeated, because it
    // ran when the component was added.
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"c:OnEnable", "c:Start", "c:Update", "c:LateUpdate"}));
    Log().clear();
    // Destroying the parent takes the child with it, but only at the end of the next frame. The
    // child therefore still gets its Update and LateUpdate, then OnDisable before OnDestroy.
    Destroy(parent);
    EXPECT_TRUE(GameObject::IsAlive(child)) << "Destroy waits for the end of the frame";
    Frames(1);
    EXPECT_FALSE(GameObject::IsAlive(child));
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"c:Update", "c:LateUpdate", "c:OnDisable", "c:OnDestroy"}));
}

TEST_F(LifecycleTest, AwakeWaitsForActivityEvenWhenDisabled) {
    GameObject* g = GameObject::Create("g");
    // Awake depends only on the object being active, while OnEnable also needs the component
    // enabled. With both off, nothing runs; activating the object brings Awake alone.
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    r->setEnabled(false);
    EXPECT_TRUE(Log().empty());
    g->SetActive(true);
    EXPECT_EQ(Log(), (std::vector<std::string>{"r:Awake"})) << "Awake without OnEnable";
    r->setEnabled(true);
    EXPECT_EQ(Log().back(), "r:OnEnable");
}

TEST_F(LifecycleTest, DelayedDestroyFollowsGameTime) {
    GameObject* g = GameObject::Create("g");
    Destroy(g, 0.5f);
    Frames(29);  // 0.483 s
    EXPECT_TRUE(GameObject::IsAlive(g));
    // 31 frames are 0.517 s. Frame 30 falls on 0.5 s, where rounding could decide either way, so
    // the test checks on both sides of it.
    Frames(2);
    EXPECT_FALSE(GameObject::IsAlive(g));
}

TEST_F(LifecycleTest, InstantiateCopiesTreeAndRemapsReferences) {
    // The caller owns a template. It must stay alive to the end of the test, because the component
    // a inside it is still compared there.
    auto tmpl = GameObject::CreateTemplate("Coin");
    auto* inner = GameObject::CreateTemplate("unused").release();
    delete inner;
    tmpl->transform().setLocalPosition({1, 2, 3});
    auto* a = tmpl->AddComponent<Recorder>();
    a->tag = "t";
    EXPECT_TRUE(Log().empty()) << "templates get no hooks";

    GameObject* holder = GameObject::Create("holder");
    holder->transform().setLocalPosition({10, 0, 0});
    // The copy keeps its local position under the new parent, so its world x is 10 + 1 = 11.
    GameObject* copy = Instantiate(*tmpl, &holder->transform());
    EXPECT_EQ(copy->name(), "Coin(Clone)");
    EXPECT_EQ(copy->transform().position(), glm::vec3(11, 2, 3));
    // The entries begin with "t", so the fields were copied before Awake ran on the new component.
    EXPECT_EQ(Log(), (std::vector<std::string>{"t:Awake", "t:OnEnable"}));

    // A reference inside the copied tree points at the copy, one outside stays.
    GameObject* root = GameObject::Create("root");
    GameObject* kid = GameObject::Create("kid", &root->transform());
    auto* rk = kid->AddComponent<Recorder>();
    auto* rr = root->AddComponent<Recorder>();
    // rr points at a component inside the tree about to be copied, rk at one outside it in the
    // template, so the copy shows both results of Map.
    rr->buddy = rk;
    rk->buddy = a;
    GameObject* copy2 = Instantiate(*root);
    auto* rr2 = copy2->GetComponent<Recorder>();
    auto* rk2 = copy2->FindChild("kid")->GetComponent<Recorder>();
    EXPECT_EQ(rr2->buddy, rk2);
    EXPECT_EQ(rk2->buddy, a);
    EXPECT_EQ(copy2->FindChild("kid")->name(), "kid") << "only the root gets (Clone)";
}

TEST_F(LifecycleTest, FindChildIsDepthFirst) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", &root->transform());
    // This "x" lies two levels down but below the first child. A breadth-first search would return
    // the other "x", a direct child of root.
    GameObject* deep = GameObject::Create("x", &a->transform());
    GameObject::Create("x", &root->transform());
    EXPECT_EQ(root->FindChild("x"), deep);
    EXPECT_EQ(root->FindChild("nothing"), nullptr);
    // Find takes a path from the transform, unlike FindChild, which searches the whole subtree for
    // a name.
    EXPECT_EQ(root->transform().Find("a/x"), &deep->transform());
}

TEST_F(LifecycleTest, ReparentKeepsWorldPose) {
    GameObject* p = GameObject::Create("p");
    p->transform().setLocalPosition({0, 0, 10});
    p->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* c = GameObject::Create("c");
    c->transform().setLocalPosition({1, 0, 0});
    // Passing true keeps the world pose, so the local one must be worked out anew. From p at z 10,
    // turned 90 degrees, the point (1, 0, 0) becomes local (10, 0, 1).
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 1, 1e-4);
    EXPECT_NEAR(c->transform().position().z, 0, 1e-4);
    // The local pose stays fixed, so c remains 10 behind p in z: 20 - 10 = 10.
    p->transform().setLocalPosition({0, 0, 20});
    EXPECT_NEAR(c->transform().position().z, 10, 1e-4) << "the child follows its new parent";
    // +90 degrees about y turns forward (+z) to the right (+x).
    EXPECT_NEAR(p->transform().forward().x, 1, 1e-5);
}

TEST_F(LifecycleTest, SceneLoadIsAsynchronousAndKeepsPersistentObjects) {
    SceneManager::Register("A", [](Scene&) { GameObject::Create("inA"); });
    SceneManager::Register("B", [](Scene&) { GameObject::Create("inB"); });
    // A direct load switches at once, so the object made next belongs to scene A.
    ASSERT_TRUE(SceneManager::LoadScene("A"));
    GameObject* kept = GameObject::Create("pool");
    // Without this mark the object would go away with A, as inA does below.
    DontDestroyOnLoad(kept);
    // An unknown name returns false and must not queue a switch.
    EXPECT_FALSE(SceneManager::LoadSceneAsync("missing"));
    ASSERT_TRUE(SceneManager::LoadSceneAsync("B"));
    EXPECT_EQ(SceneManager::active().name(), "A") << "the switch waits for the next frame";
    Frames(1);
    EXPECT_EQ(SceneManager::active().name(), "B");
    EXPECT_EQ(SceneManager::Find("inA"), nullptr);
    EXPECT_NE(SceneManager::Find("inB"), nullptr);
    EXPECT_EQ(SceneManager::Find("pool"), kept);
    // The registry is shared by all tests, so both builders are dropped here.
    SceneManager::ClearRegistry();
}

}  // namespace
}  // namespace vel::test
