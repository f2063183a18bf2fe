// Scene data files: objects and components from JSON, references, and clear errors.
#include "EngineFixture.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/SceneData.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

class Marker : public Behaviour<Marker> {
public:
    std::string label;
    float speed = 0;
    GameObject* target = nullptr;
    bool awoke = false;
    void Awake() override { awoke = true; }
};

class SceneDataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ComponentTypes::Register<Marker>("Marker", [](Marker& m, const FieldReader& r) {
            m.label = r.String("label");
            m.speed = r.Float("speed", 1.0f);
            r.Object("target", [&m](GameObject* g) { m.target = g; });
        });
        file = std::filesystem::temp_directory_path() / ("velmora-scene-" + std::to_string(::getpid()) + ".json");
    }
    void TearDown() override {
        std::filesystem::remove(file);
        EngineTest::TearDown();
    }
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::filesystem::path file;
};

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
    EXPECT_FLOAT_EQ(m->speed, 1.0f);
    GameObject* deep = root->FindChild("Deep");
    EXPECT_EQ(m->target, deep);
    EXPECT_TRUE(m->awoke);
    EXPECT_FALSE(deep->GetComponent<Marker>()->awoke) << "an object that starts inactive is not woken";
    EXPECT_EQ(SceneManager::Find("(loading)"), nullptr);
}

TEST_F(SceneDataTest, ErrorsNameTheFileAndPathAndLeaveNothingBehind) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Marker", "speed": "fast"}]}]}]})",
         "/objects/0/children/0/components/0/speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Marker", "target": "@Nowhere"}]}]})",
         "/objects/0/components/0/target: no object \"Nowhere\""},
        {R"({"objects": [{"position": [0, 0, 0]}]})", "/objects/0/name: every object needs a name"},
        {R"({"objects": [{"name": "A", "layer": "Lava"}]})", "/objects/0/layer: unknown layer \"Lava\""},
        {R"({"objects": [)", "not valid JSON"},
    };
    for (auto [text, expect] : cases) {
        Write(text);
        try {
            SceneReader::Load(file);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DataError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
            EXPECT_NE(msg.find(expect), std::string::npos) << msg;
        }
        EXPECT_TRUE(SceneManager::active().roots().empty()) << "a failed load leaves no objects: " << text;
    }
}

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
