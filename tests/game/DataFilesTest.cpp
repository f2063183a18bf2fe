// Every shipped object file reads cleanly: no key of a component goes unread, so a
// misspelt field cannot quietly leave its default in the game.
#include "game/Game.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/RenderComponents.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace vel::test {
namespace {

const std::filesystem::path kData = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";

vel::Json Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return vel::Json::parse(in, nullptr, false);
}

TEST(DataFiles, EveryObjectFileReadsWithoutUnknownKeys) {
    RegisterGame();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData)) {
        if (entry.path().extension() != ".json") continue;
        const vel::Json doc = Read(entry.path());
        if (!doc.is_object() || !doc.contains("objects")) continue;
        ++files;
        try {
            // A showcase scene names the materials it defines beside its objects.
            if (doc.contains("materials"))
                vel::RenderAssets::DefineMaterials(doc["materials"], "/materials");
            (void)vel::SceneReader::LoadTemplates(entry.path());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(files, 40) << "the walk reached the scenes, pages, characters and segments";
}

// Records nested in a component are held to the same rule: the hero's body and the
// attachment records of its boards.
TEST(DataFiles, AMisspeltKeyInANestedRecordNamesItsPath) {
    RegisterGame();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "HeroController", "myCollider": "@Hero/Collider", "body": {"mas": 2}})",
         "/objects/0/components/0/body/mas: unknown key of the body"},
        {R"({"type": "ItemAddHero", "setupItem": [{"codeBody": "N01", "nameBoneAdd": "Hand",
             "localPiont": [0, 1, 0]}]})",
         "/objects/0/components/0/setupItem/0/localPiont: unknown key of the attachment record"},
    };
    const auto file = std::filesystem::temp_directory_path() /
                      ("velmora-nested-" + std::to_string(::getpid()) + ".json");
    for (auto [component, expect] : cases) {
        std::ofstream(file) << R"({"objects": [{"name": "Hero", "components": [)" << component
                            << R"(], "children": [{"name": "Collider"}]}]})";
        try {
            (void)vel::SceneReader::LoadTemplates(file);
            ADD_FAILURE() << "accepted: " << component;
        } catch (const vel::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace vel::test
