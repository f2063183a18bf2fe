// Reading the track content.
#include "game/track/TrackData.hpp"

#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackValidator.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/RenderComponents.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vel {
namespace {

// Turns the track's scenes file and the template files of its folder into one TrackData. Read
// parses the document, checks the shape of each field as it goes and throws a DataError at the
// first wrong one. Load runs Read, hands the result to TrackValidator::Check and joins whatever
// that finds into a single error. The lists scenes, sceneNames and looks grow together, so one
// scene number serves all three. Templates are loaded last, through SceneReader.
[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
    throw vel::DataError(file + ": " + path + ": " + what);
}

// A file that won't open and text that won't parse both end as a DataError naming the file, so
// callers have one exception type to handle.
vel::Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw vel::DataError(file.string() + ": cannot open");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return vel::Json::parse(ss.str());
    } catch (const vel::Json::parse_error& e) {
        throw vel::DataError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

// An absent key gives def, but a present one must hold an integer: 4.0 or null is refused, not
// replaced by the default.
int ReadInt(const vel::Json& doc, const char* key, int def, const std::string& file) {
    if (!doc.contains(key)) return def;
    if (!doc[key].is_number_integer())
        Fail(file, std::string("/") + key, "expected a whole number");
    return doc[key].get<int>();
}

// An absent list comes back empty, like an empty one. A bad element is reported by position: a
// text in third place of listIndexScenesNormal gives /listIndexScenesNormal/2. Whether the numbers
// name real scenes is left to TrackValidator.
std::vector<int> ReadInts(const vel::Json& doc, const char* key, const std::string& file) {
    std::vector<int> out;
    if (!doc.contains(key)) return out;
    const vel::Json& v = doc[key];
    const std::string path = std::string("/") + key;
    if (!v.is_array()) Fail(file, path, "expected a list of scene numbers");
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number_integer())
            Fail(file, path + "/" + std::to_string(i), "expected a whole number");
        out.push_back(v[i].get<int>());
    }
    return out;
}

}  // namespace

std::filesystem::path TrackData::DefaultFile() {
    return vel::DataDir() / "track" / "scenes.json";
}

// Linear search in load order, by file name and then by position in the file. The pointer refers
// into templates, so it goes stale when that vector grows or is cleared.
const TrackTemplate* TrackData::Find(const std::string& code) const {
    for (const TrackTemplate& t : templates) {
        if (t.info && t.info->codeTerrain == code) return &t;
    }
    return nullptr;
}

std::shared_ptr<TrackData> TrackData::Read(const std::filesystem::path& scenesFile) {
    auto data = std::make_shared<TrackData>();
    data->file = scenesFile.string();
    const std::string& f = data->file;
    const vel::Json doc = ReadJson(scenesFile);
    if (!doc.is_object()) Fail(f, "", "expected an object with \"segments\" and \"scenes\"");

    // These 4s replace the member initialisers of the class when a key is absent, so both places
    // have to change together.
    data->maxShowTerrainFront = ReadInt(doc, "maxShowTerrainFront", 4, f);
    data->maxShowTerrainBack = ReadInt(doc, "maxShowTerrainBack", 4, f);
    if (data->maxShowTerrainFront < 1) Fail(f, "/maxShowTerrainFront", "expected at least 1");
    if (data->maxShowTerrainBack < 1) Fail(f, "/maxShowTerrainBack", "expected at least 1");
    // Only the type is checked here; TrackValidator tests that the height is above 0. Without the
    // key the class default stays.
    if (doc.contains("flightHeight")) {
        if (!doc["flightHeight"].is_number()) Fail(f, "/flightHeight", "expected a height");
        data->flightHeight = doc["flightHeight"].get<float>();
    }
    data->listIndexScenesNormal = ReadInts(doc, "listIndexScenesNormal", f);
    data->listIndexScenesBonus = ReadInts(doc, "listIndexScenesBonus", f);

    if (!doc.contains("scenes") || !doc["scenes"].is_array())
        Fail(f, "/scenes", "expected a list of scenes");
    const vel::Json& scenes = doc["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string path = "/scenes/" + std::to_string(i);
        const vel::Json& s = scenes[i];
        if (!s.is_object()) Fail(f, path, "expected {\"name\": ..., \"codes\": [...]}");
        std::string name = "scene " + std::to_string(i);
        if (s.contains("name")) {
            if (!s["name"].is_string()) Fail(f, path + "/name", "expected a text");
            name = s["name"].get<std::string>();
        }
        if (!s.contains("codes") || !s["codes"].is_array())
            Fail(f, path + "/codes", "expected a list of segment codes");
        ListCodeTerrain codes;
        for (size_t k = 0; k < s["codes"].size(); ++k) {
            const vel::Json& c = s["codes"][k];
            if (!c.is_string() || c.get<std::string>().empty()) {
                Fail(f, path + "/codes/" + std::to_string(k), "expected a segment code");
            }
            codes.listTerrain.push_back(c.get<std::string>());
        }
        std::optional<vel::RenderSettings> look;
        if (s.contains("look")) {
            look.emplace();
            // ReadRenderSettings is given the JSON path but not the file, so the file name is put
            // in front of its message here.
            try {
                vel::ReadRenderSettings(s["look"], path + "/look", *look);
            } catch (const std::runtime_error& e) {
                throw vel::DataError(f + ": " + e.what());
            }
        }
        // The three pushes belong together: skipping one would shift the later scenes' names or
        // looks onto the wrong scene.
        data->scenes.push_back(std::move(codes));
        data->sceneNames.push_back(std::move(name));
        data->looks.push_back(std::move(look));
    }

    // Templates: every .json of the segments folder, in name order so the first of two
    // equal codes is always the same one.
    std::string folder = "segments";
    if (doc.contains("segments")) {
        if (!doc["segments"].is_string()) Fail(f, "/segments", "expected a folder name");
        folder = doc["segments"].get<std::string>();
    }
    const std::filesystem::path dir = scenesFile.parent_path() / folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) Fail(f, "/segments", "no folder " + dir.string());
    std::vector<std::filesystem::path> files;
    // Subfolders are not entered, and only regular files with exactly this extension count as
    // templates.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto roots = vel::SceneReader::LoadTemplates(file);
        for (size_t i = 0; i < roots.size(); ++i) {
            TrackTemplate t;
            t.file = file.string();
            t.path = "/objects/" + std::to_string(i);
            // info points at a component of the object the template is about to own. Moving the
            // unique_ptr leaves the GameObject where it is, so info stays valid when t moves into
            // the list.
            t.info = roots[i]->GetComponent<TerrainInformation>();
            if (!t.info) Fail(t.file, t.path, "a segment template needs a TerrainInformation");
            t.object = std::move(roots[i]);
            data->templates.push_back(std::move(t));
        }
    }
    return data;
}

// Each finding gets its own line in one message, so a content author sees them together. A shape
// error from Read comes out alone, before the checks start.
std::shared_ptr<TrackData> TrackData::Load(const std::filesystem::path& scenesFile) {
    auto data = Read(scenesFile);
    const std::vector<std::string> errors = TrackValidator::Check(*data);
    if (!errors.empty()) {
        std::string all;
        for (const std::string& e : errors) all += (all.empty() ? "" : "\n") + e;
        throw vel::DataError(all);
    }
    return data;
}

}  // namespace vel
