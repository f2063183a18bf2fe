// The showcase scene builder.
#include "platform/render/Showcase.hpp"

#include "platform/anim/AnimComponents.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/RenderComponents.hpp"
#include "platform/render/RenderSettings.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

namespace vel {
namespace {
// Builds a scene from a JSON file in two steps: the document is parsed here for render settings
// and materials, then the same path goes to SceneReader for the objects. Registration only stores
// callbacks, so a file is built when its scene loads. Extras share one static list, read at that
// time, so one added after registration still takes part.
std::vector<ShowcaseExtra>& Extras() {
    static std::vector<ShowcaseExtra> e;
    return e;
}
}  // namespace

void AddShowcaseExtra(ShowcaseExtra extra) { Extras().push_back(std::move(extra)); }

bool BuildShowcase(const std::filesystem::path& file, std::string* error) {
    RegisterRenderComponents();
    RegisterAnimComponents();
    auto fail = [&](const std::string& msg) {
        log::Error("Render", "showcase: {}", msg);
        if (error) *error = msg;
        return false;
    };
    std::ifstream in(file);
    if (!in) return fail(file.string() + ": cannot open the file");
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const Json::parse_error& e) {
        return fail(file.string() + ": not valid JSON: " + e.what());
    }
    // Comes after the parse, so an unreadable or malformed file returns with the current settings
    // untouched.
    RenderSettings::Reset();
    try {
        if (doc.contains("render")) ReadRenderSettings(doc["render"], "/render");
        // Materials are defined before the objects load below.
        if (doc.contains("materials")) RenderAssets::DefineMaterials(doc["materials"], "/materials");
    } catch (const std::exception& e) {
        return fail(file.string() + ": " + e.what());
    }
    try {
        SceneReader::Load(file);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return true;
}

void RegisterShowcaseScene() {
    RegisterRenderComponents();
    RegisterAnimComponents();
    SceneManager::Register("showcase", [](Scene& scene) {
        // A failed build returns here, so no extra runs without the file's objects.
        if (!BuildShowcase(DataDir() / "scenes" / "showcase.json")) return;
        for (auto& extra : Extras()) extra(scene);
    });
    // Boards: the game's models lined up for a close look (data/scenes/board_NAME.json,
    // the scene "board_NAME").
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() / "scenes", ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json" || stem.rfind("board_", 0) != 0) continue;
        // The path is copied into the callback because `entry` is gone when the scene loads.
        SceneManager::Register(stem, [file = entry.path()](Scene&) { BuildShowcase(file); });
    }
}

}  // namespace vel
