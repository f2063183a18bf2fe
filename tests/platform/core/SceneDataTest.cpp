// Scene data files: objects and components from JSON, references, and clear errors.
#include "EngineFixture.hpp"

#include "platform/core/ComponentFields.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/SceneData.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

// Loads small JSON scene documents and checks the objects, components and errors that come out.
// The fixture registers the component types by name, which has to happen before a load because an
// unregistered type is an error. Tests then write a document to a temporary file, pass its path to
// SceneReader, and look at the returned roots or the DataError message. Marker and Gauge are read
// through declared field lists, Counter through a reader function, so both ways of registering are
// covered. A declared list also works backwards, and the round trip test uses that to turn a
// component into JSON and back.
class Marker : public Behaviour<Marker> {
  public:
    std::string label;
    float speed = 1.0f;
    GameObject* target = nullptr;
    bool awoke = false;
    void Awake() override { awoke = true; }
};

// Has no declared field list; SetUp registers it with a function that reads its keys by hand.
class Counter : public Behaviour<Counter> {
  public:
    int count = 0;
};

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. The awoke flag is not in the list: only Awake sets it, which lets the tests use it as
// proof that the hook ran.
const Fields<Marker>& MarkerFields() {
    static const Fields<Marker> fields(&Marker::label, "label", &Marker::speed, "speed",
                                       &Marker::target, "target");
    return fields;
}

// One of each kind of plain field, for the round trip through a data file.
class Gauge : public Behaviour<Gauge> {
  public:
    float rate = 0.5f;
    int steps = 3;
    bool shown = false;
    std::string caption;
    glm::vec2 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    std::vector<std::string> tags;
    std::vector<float> marks;
    GameObject* anchor = nullptr;
    Marker* marker = nullptr;
    std::vector<GameObject*> stops;
    // Written by the custom entry as "on" for anything but 0, so only 0 and 1 survive a round
    // trip.
    int mode = 0;  // read from a name
};

// SetUp registers this list for reading and the round trip test calls Write on the same one, so
// each key has a single spelling for both directions. The mode needs a Custom entry because it is
// a number in memory and a word in the file.
const Fields<Gauge>& GaugeFields() {
    static const Fields<Gauge> fields(
        &Gauge::rate, "rate", &Gauge::steps, "steps", &Gauge::shown, "shown", &Gauge::caption,
        "caption", &Gauge::size, "size", &Gauge::offset, "offset", &Gauge::tint, "tint",
        &Gauge::tags, "tags", &Gauge::marks, "marks", &Gauge::anchor, "anchor", &Gauge::marker,
        "marker", &Gauge::stops, "stops",
        Custom<Gauge>(
            "mode",
            [](Gauge& g, const FieldReader& r) {
                // The present value goes in as the fallback. A word outside the table is an error
                // that lists the allowed names in table order, "off, on".
                g.mode = fields::Choice<int>(r, "mode", g.mode, {{"off", 0}, {"on", 1}});
            },
            [](const Gauge& g, Json& out) { out["mode"] = g.mode ? "on" : "off"; }));
    return fields;
}

class SceneDataTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ComponentTypes::Register<Marker>("Marker", MarkerFields());
        ComponentTypes::Register<Gauge>("Gauge", GaugeFields());
        // A reader of its own, with no declared list: the keys it asks about are its fields.
        ComponentTypes::Register<Counter>("Counter", [](Counter& c, const FieldReader& r) {
            // Passing the member's own value as the default keeps it when the key is absent.
            c.count = r.Int("count", c.count);
            // The Has check matters: without it an absent limit would read as 0 and cut a count of
            // 2 down to 0.
            if (r.Has("limit")) c.count = std::min(c.count, r.Int("limit", 0));
        });
        // The process id keeps test programs running side by side from overwriting each other's
        // file.
        file = std::filesystem::temp_directory_path() /
               ("velmora-scene-" + std::to_string(::getpid()) + ".json");
    }
    void TearDown() override {
        std::filesystem::remove(file);
        EngineTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load opens the file. Opening truncates, so each call replaces the text before it.
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::filesystem::path file;
};

// Root's Marker points at Deep, which appears later in the document, so the reference can only be
// resolved once the children exist too.
TEST_F(SceneDataTest, ObjectsComponentsAndReferences) {
    Write(R"({"objects": [
        {"name": "Root", "position": [1, 2, 3], "layer": "QZR-Hero",
         "components": [{"type": "Marker", "label": "a", "target": "@Root/Far/Deep"}],
         "children": [{"name": "Far", "active": false,
                       "children": [{"name": "Deep", "components": [{"type": "Marker"}]}]}]}]})");
    auto made = SceneReader::Load(file);
    ASSERT_EQ(made.size(), 1u);
    GameObject* root = made[0];
    EXPECT_EQ(root->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root->layer(), Layers::NameToLayer("QZR-Hero"));
    auto* m = root->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->label, "a");
    // The document gives no speed, so the member's initial value has to remain.
    EXPECT_FLOAT_EQ(m->speed, 1.0f);
    // Deep is found by its bare name although it sits two levels down, below an inactive parent.
    // Deep itself is not marked inactive; it stays asleep because Far is.
    GameObject* deep = root->FindChild("Deep");
    EXPECT_EQ(m->target, deep);
    EXPECT_TRUE(m->awoke);
    EXPECT_FALSE(deep->GetComponent<Marker>()->awoke)
        << "an object that starts inactive is not woken";
    // No object called "(loading)" may remain in the scene once the load is done.
    EXPECT_EQ(SceneManager::Find("(loading)"), nullptr);
}

// Each case pairs a document with a piece of the message it must cause. The path counts array
// entries from 0, so /objects/0/components/1 is the second component of the first object.
TEST_F(SceneDataTest, ErrorsNameTheFileAndPathAndLeaveNothingBehind) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Marker", "speed": "fast"}]}]}]})",
         "/objects/0/children/0/components/0/speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Marker", "target": "@Nowhere"}]}]})",
         "/objects/0/components/0/target: no object \"Nowhere\""},
        {R"({"objects": [{"position": [0, 0, 0]}]})", "/objects/0/name: every object needs a name"},
        // A misspelt field would leave its default in place unnoticed.
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Marker"}, {"type": "Marker", "sped": 2}]}]}]})",
         "/objects/0/children/0/components/1/sped: unknown key of Marker"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "mode": "on", "Rate": 1}]}]})",
         "/objects/0/components/0/Rate: unknown key of Gauge"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Counter", "count": 2, "limt": 1}]}]})",
         "/objects/0/components/0/limt: unknown key of Counter"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gauge", "mode": "half"}]}]})",
         "/objects/0/components/0/mode: unknown value \"half\" (expected one of off, on)"},
        {R"({"objects": [{"name": "A", "layer": "Lava"}]})",
         "/objects/0/layer: unknown layer \"Lava\""},
        {R"({"objects": [)", "not valid JSON"},
    };
    for (auto [text, expect] : cases) {
        Write(text);
        try {
            SceneReader::Load(file);
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DataError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
            EXPECT_NE(msg.find(expect), std::string::npos) << msg;
        }
        // Also holds when the error sits in a nested child or a second component. Objects left
        // over here would still be in the scene for the next case.
        EXPECT_TRUE(SceneManager::active().roots().empty())
            << "a failed load leaves no objects: " << text;
    }
}

TEST_F(SceneDataTest, ADeclaredComponentReadsBackWhatItsListWrites) {
    // Written from one object, read into another: every field arrives, references by path.
    GameObject* source = GameObject::Create("Panel");
    GameObject* dial = GameObject::Create("Dial", &source->transform());
    GameObject* stop = GameObject::Create("Stop", &dial->transform());
    auto* marker = dial->AddComponent<Marker>();
    auto* g = source->AddComponent<Gauge>();
    // Every field gets a value other than its default, so one that was skipped on the way would
    // show. The fractions are exact in binary, which is why plain equality is enough after the
    // trip through text.
    g->rate = 2.25f;
    g->steps = -4;
    g->shown = true;
    g->caption = "Mile \"7\"";
    g->size = {3, 4};
    g->offset = {1, -2, 0.5f};
    g->tint = {0.25f, 0.5f, 0.75f, 1};
    g->tags = {"a", "b"};
    g->marks = {0.5f, 8};
    g->anchor = dial;
    g->marker = marker;
    // The child comes before its parent here, so the check on the way back also covers the order
    // of the list.
    g->stops = {stop, dial};
    g->mode = 1;
    Json entry = GaugeFields().Write(*g);
    EXPECT_EQ(entry["anchor"], "@Panel/Dial");
    EXPECT_EQ(entry["stops"], Json::array({"@Panel/Dial/Stop", "@Panel/Dial"}));
    // The field list writes only the component's fields. The reader needs the type name to choose
    // a component, so it is added here and erased again before the final comparison.
    entry["type"] = "Gauge";
    // Brace lists of string-keyed pairs become JSON objects and other lists become arrays. Dial
    // carries a bare Marker so that the Gauge's marker reference has a component to find.
    const Json doc = {{"objects",
                       {{{"name", "Panel"},
                         {"components", {entry}},
                         {"children",
                          {{{"name", "Dial"},
                            {"components", {{{"type", "Marker"}}}},
                            {"children", {{{"name", "Stop"}}}}}}}}}}};
    // The old tree has to go before the load, or two objects would answer to "@Panel/Dial". The
    // pointers into it are not used after this; doc and entry hold their own values.
    DestroyImmediate(source);
    Write(doc.dump());
    auto made = SceneReader::Load(file);
    ASSERT_EQ(made.size(), 1u);
    const auto* back = made[0]->GetComponent<Gauge>();
    ASSERT_NE(back, nullptr);
    GameObject* dialBack = made[0]->FindChild("Dial");
    EXPECT_EQ(back->rate, 2.25f);
    EXPECT_EQ(back->steps, -4);
    EXPECT_TRUE(back->shown);
    EXPECT_EQ(back->caption, "Mile \"7\"");
    EXPECT_EQ(back->size, glm::vec2(3, 4));
    EXPECT_EQ(back->offset, glm::vec3(1, -2, 0.5f));
    EXPECT_EQ(back->tint, glm::vec4(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(back->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back->marks, (std::vector<float>{0.5f, 8}));
    // The references must lead to the newly loaded objects, found by path.
    EXPECT_EQ(back->anchor, dialBack);
    EXPECT_EQ(back->marker, dialBack->GetComponent<Marker>());
    EXPECT_EQ(back->stops, (std::vector<GameObject*>{made[0]->FindChild("Stop"), dialBack}));
    EXPECT_EQ(back->mode, 1);
    entry.erase("type");
    EXPECT_EQ(GaugeFields().Write(*back), entry) << "written again, the entry is the same";
}

// A template is loaded without running Awake; Instantiate makes a copy that does get it, with
// "(Clone)" added to the name and the field values carried over.
TEST_F(SceneDataTest, TemplatesGetNoHooksUntilCopied) {
    Write(R"({"objects": [{"name": "Coin", "components": [{"type": "Marker", "label": "c"}]}]})");
    auto templates = SceneReader::LoadTemplates(file);
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_FALSE(templates[0]->GetComponent<Marker>()->awoke);
    GameObject* copy = Instantiate(*templates[0]);
    EXPECT_EQ(copy->name(), "Coin(Clone)");
    EXPECT_TRUE(copy->GetComponent<Marker>()->awoke);
    EXPECT_EQ(copy->GetComponent<Marker>()->label, "c");
}

}  // namespace
}  // namespace vel::test
