// Every shipped object file reads cleanly: no key of a component goes unread, so a
// misspelt field cannot quietly leave its default in the game.
#include "game/Game.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/RenderComponents.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace vd::test {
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

}  // namespace
}  // namespace vd::test
