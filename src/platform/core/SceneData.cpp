// Scene data files: parsing, component readers and deferred references.
#include "platform/core/SceneData.hpp"

#include "platform/core/Layers.hpp"
#include "platform/core/Scene.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace vel {
namespace {

// Turns a JSON file into game objects in three passes: BuildObject creates the object trees,
// ReadTree adds components through the registered readers, and the deferred steps fill in object
// references. The order matters, since a reference may name an object or component that comes
// later in the file. Load works under a temporary holder and moves the finished roots out, while
// LoadTemplates returns parentless objects that the caller owns. FieldReader gives component
// readers typed access to one entry and remembers which keys were asked for, so that a leftover
// key can be reported. Component types must be registered before a file that uses them is read.
std::map<std::string, ComponentTypes::Reader>& Types() {
    static std::map<std::string, ComponentTypes::Reader> t;
    return t;
}

std::string Where(const std::string& path, const char* key) {
    return path + "/" + key;
}

GameObject* FindPath(GameObject* root, const std::string& path) {
    // "A/B/C": root named A, then children by name.
    size_t slash = path.find('/');
    // Without a slash, find gives npos and substr takes the whole path. For "Canvas/Bar/Fill" the
    // root must be named "Canvas", and Find gets "Bar/Fill".
    std::string first = path.substr(0, slash);
    if (root->name() != first) return nullptr;
    if (slash == std::string::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

// --- FieldReader -------------------------------------------------------------------

void FieldReader::Fail(const char* key, const std::string& what) const {
    // Gives messages such as "file: /objects/0/components/1/color: expected a number". It always
    // throws, so the getters go on after a failed check without a return.
    throw DataError(scene_.file() + ": " + Where(path_, key) + ": " + what);
}

const Json& FieldReader::At(const char* key) const {
    // Call this only after Has: for a missing key at() throws the JSON library's own exception,
    // which lacks the file and path.
    return json_.at(key);
}

void FieldReader::Known(const char* key) const {
    // Each key is kept once. The list is mutable so that the const getters can add to it.
    if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) asked_.emplace_back(key);
}

bool FieldReader::Has(const char* key) const {
    Known(key);
    return json_.contains(key);
}

// Meaningful only after the component's reader has finished, since a key counts as known once it
// was asked for. "type" is skipped because it selects the reader and is not read by it.
std::string FieldReader::FirstUnasked() const {
    if (!json_.is_object()) return {};
    for (const auto& [key, value] : json_.items()) {
        (void)value;
        if (key == "type") continue;
        if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) return key;
    }
    return {};
}

float FieldReader::Float(const char* key, float def) const {
    // Only a missing key gives the default. A key that is present with null fails the type check
    // below.
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (!v.is_number()) Fail(key, "expected a number");
    return v.get<float>();
}

int FieldReader::Int(const char* key, int def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    // A number written as 2.0 is refused here, because the JSON library stores it as floating
    // point, whereas Float accepts both 2 and 2.0.
    if (!v.is_number_integer()) Fail(key, "expected a whole number");
    return v.get<int>();
}

bool FieldReader::Bool(const char* key, bool def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (!v.is_boolean()) Fail(key, "expected true or false");
    return v.get<bool>();
}

std::string FieldReader::String(const char* key, const std::string& def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (!v.is_string()) Fail(key, "expected a text");
    return v.get<std::string>();
}

glm::vec2 FieldReader::Vec2(const char* key, glm::vec2 def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        Fail(key, "expected [x, y]");
    }
    return {v[0].get<float>(), v[1].get<float>()};
}

glm::vec3 FieldReader::Vec3(const char* key, glm::vec3 def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (!v.is_array() || v.size() != 3) Fail(key, "expected [x, y, z]");
    for (auto& e : v) {
        if (!e.is_number()) Fail(key, "expected [x, y, z]");
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

glm::vec4 FieldReader::Color(const char* key, glm::vec4 def) const {
    if (!Has(key)) return def;
    const Json& v = At(key);
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            glm::vec4 c(1.0f);
            // i steps over pairs of hex digits after the '#'. For "#ff8000" it takes 0, 2 and 4,
            // giving 255, 128 and 0, so the colour is (1, 0.502, 0) and alpha keeps its 1. Nine
            // characters add a fourth pair for alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                char* end = nullptr;
                std::string byte = s.substr(i + 1, 2);
                long n = std::strtol(byte.c_str(), &end, 16);
                // strtol stops at the first character it cannot use, so anything left over means a
                // bad digit.
                if (*end) Fail(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
                c[static_cast<int>(i / 2)] = static_cast<float>(n) / 255.0f;
            }
            return c;
        }
        Fail(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(key, "expected [r, g, b(, a)]");
    // Numbers in a list are taken as they stand, neither clamped nor divided by 255. With three of
    // them alpha stays 1.
    glm::vec4 c(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) Fail(key, "expected [r, g, b(, a)]");
        c[static_cast<int>(i)] = v[i].get<float>();
    }
    return c;
}

std::vector<std::string> FieldReader::Strings(const char* key) const {
    std::vector<std::string> out;
    // A missing key and an empty list both give an empty result, so a caller that must tell them
    // apart has to ask Has.
    if (!Has(key)) return out;
    const Json& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of texts");
    for (auto& e : v) {
        if (!e.is_string()) Fail(key, "expected a list of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<float> FieldReader::Floats(const char* key) const {
    std::vector<float> out;
    if (!Has(key)) return out;
    const Json& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of numbers");
    for (auto& e : v) {
        if (!e.is_number()) Fail(key, "expected a list of numbers");
        out.push_back(e.get<float>());
    }
    return out;
}

void FieldReader::Object(const char* key, std::function<void(GameObject*)> set) const {
    if (!Has(key)) return;
    const Json& v = At(key);
    // For a missing key or null, set is never called and the target keeps the value it had.
    if (v.is_null()) return;
    // rfind with position 0 can match only at the start, so this tests for a leading '@'.
    if (!v.is_string() || v.get<std::string>().rfind('@', 0) != 0) {
        Fail(key, "expected an object reference \"@path\"");
    }
    std::string target = v.get<std::string>().substr(1);
    std::string where = scene_.file() + ": " + Where(path_, key);
    SceneReader& scene = scene_;
    // The step runs after this FieldReader is gone, so it holds copies of the target and the error
    // text. The scene is held by reference because it owns the list of steps. Whatever set writes
    // to must still exist when the steps run.
    scene_.Defer([&scene, target, where, set = std::move(set)] {
        GameObject* g = scene.Resolve(target);
        if (!g) throw DataError(where + ": no object \"" + target + "\"");
        set(g);
    });
}

void FieldReader::Objects(const char* key,
                          std::function<void(std::vector<GameObject*>)> set) const {
    if (!Has(key)) return;
    const Json& v = At(key);
    if (!v.is_array()) Fail(key, "expected a list of object references");
    std::vector<std::string> targets;
    for (auto& e : v) {
        // Unlike in Object, null is an error here, so the targets cannot have gaps.
        if (!e.is_string() || e.get<std::string>().rfind('@', 0) != 0) {
            Fail(key, "expected a list of object references \"@path\"");
        }
        targets.push_back(e.get<std::string>().substr(1));
    }
    std::string where = scene_.file() + ": " + Where(path_, key);
    SceneReader& scene = scene_;
    scene_.Defer([&scene, targets, where, set = std::move(set)] {
        // set gets the whole list once, in file order. One unresolved target throws before set is
        // called.
        std::vector<GameObject*> out;
        for (auto& t : targets) {
            GameObject* g = scene.Resolve(t);
            if (!g) throw DataError(where + ": no object \"" + t + "\"");
            out.push_back(g);
        }
        set(out);
    });
}

// --- ComponentTypes ----------------------------------------------------------------

void ComponentTypes::Register(const std::string& type, Reader reader) {
    // Registering a type again replaces its earlier reader.
    Types()[type] = std::move(reader);
}

bool ComponentTypes::Has(const std::string& type) {
    return Types().count(type) != 0;
}

// --- SceneReader -------------------------------------------------------------------

GameObject* SceneReader::Resolve(const std::string& path) const {
    // The first match wins: the exact path from this file's roots, then a bare name below them,
    // then the rest of the scene. A file's own objects therefore hide objects of the same name
    // elsewhere.
    for (GameObject* r : roots_) {
        if (GameObject* g = FindPath(r, path)) return g;
    }
    for (GameObject* r : roots_) {
        // A bare name also matches any descendant of this file's objects.
        if (path.find('/') == std::string::npos) {
            if (GameObject* g = r->FindChild(path)) return g;
        }
    }
    // Only the part before the first slash is looked up by name. For "Canvas/Bar" that finds one
    // "Canvas", and FindPath walks from there to "Bar".
    if (GameObject* g = SceneManager::Find(path.substr(0, path.find('/')))) {
        if (GameObject* h = FindPath(g, path)) return h;
    }
    return nullptr;
}

void SceneReader::ReadComponents(GameObject& g, const Json& j, const std::string& path) {
    if (!j.contains("components")) return;
    const Json& comps = j["components"];
    if (!comps.is_array()) throw DataError(file_ + ": " + path + "/components: expected a list");
    // Components are added in list order, and the index goes into the path, so the second entry of
    // the first object is reported as /objects/0/components/1.
    for (size_t i = 0; i < comps.size(); ++i) {
        const std::string cpath = path + "/components/" + std::to_string(i);
        const Json& c = comps[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            throw DataError(file_ + ": " + cpath + ": expected {\"type\": \"...\", ...}");
        }
        const std::string type = c["type"].get<std::string>();
        auto it = Types().find(type);
        if (it == Types().end()) {
            throw DataError(file_ + ": " + cpath + "/type: unknown component type \"" + type +
                            "\"");
        }
        // The FieldReader lives only for this entry, so a component's reader must not keep a
        // reference to it.
        FieldReader reader(c, cpath, *this);
        it->second(g, reader);
        // A misspelt or stale key would otherwise leave its field at the default unnoticed.
        const std::string unknown = reader.FirstUnasked();
        if (!unknown.empty()) {
            throw DataError(file_ + ": " + cpath + "/" + unknown + ": unknown key of " + type);
        }
    }
}

void SceneReader::ReadTree(GameObject& g, const Json& j, const std::string& path) {
    ReadComponents(g, j, path);
    if (!j.contains("children")) return;
    for (size_t i = 0; i < j["children"].size(); ++i) {
        // Child i of the object is paired with entry i of the list, as BuildObject created them. A
        // component reader that removed or reordered children would put later components on the
        // wrong objects. BuildObject has already checked that "children" is a list.
        ReadTree(g.transform().GetChild(static_cast<int>(i))->gameObject(), j["children"][i],
                 path + "/children/" + std::to_string(i));
    }
}

// Creates one object and, by recursion, its children, but adds no components; these wait for
// ReadTree, when the whole file's objects exist.
GameObject* SceneReader::BuildObject(const Json& j, const std::string& path, Transform* parent,
                                     bool asTemplate, std::unique_ptr<GameObject>* owned) {
    if (!j.is_object()) throw DataError(file_ + ": " + path + ": expected an object");
    FieldReader f(j, path, *this);
    const std::string name = f.String("name", "");
    if (name.empty()) throw DataError(file_ + ": " + path + "/name: every object needs a name");
    GameObject* g = nullptr;
    // Only a template root has no parent to hold it, so it alone is handed out through owned. The
    // recursive calls pass a parent and can therefore pass null for owned.
    if (asTemplate && !parent) {
        *owned = GameObject::CreateTemplate(name);
        g = owned->get();
    } else {
        g = GameObject::Create(name, parent);
    }
    // Inactive before components are added, so no hook runs for an object that starts off.
    const bool active = f.Bool("active", true);
    if (!active) g->SetActive(false);
    const std::string layer = f.String("layer", "Default");
    // Layers that Layers::Define adds must be defined before the file is read, or their names are
    // refused here.
    const int l = Layers::NameToLayer(layer);
    if (l < 0) throw DataError(file_ + ": " + path + "/layer: unknown layer \"" + layer + "\"");
    g->setLayer(l);
    g->setTag(f.String("tag", "Untagged"));
    g->transform().setLocalPosition(f.Vec3("position", glm::vec3(0.0f)));
    g->transform().setLocalEulerAngles(f.Vec3("rotation", glm::vec3(0.0f)));
    g->transform().setLocalScale(f.Vec3("scale", glm::vec3(1.0f)));
    // Resolve searches these roots. Templates are noted here, but Load builds under its holder, so
    // it collects its roots itself.
    if (!parent) roots_.push_back(g);
    if (j.contains("children")) {
        const Json& ch = j["children"];
        if (!ch.is_array()) throw DataError(file_ + ": " + path + "/children: expected a list");
        for (size_t i = 0; i < ch.size(); ++i) {
            BuildObject(ch[i], path + "/children/" + std::to_string(i), &g->transform(), asTemplate,
                        nullptr);
        }
    }
    return g;
}

namespace {

Json ReadJsonFile(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": cannot open");
    std::stringstream ss;
    ss << in.rdbuf();
    // Turns the library's parse error into DataError, so callers catch one type for a missing
    // file, bad JSON and bad content.
    try {
        return Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        throw DataError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

}  // namespace

std::vector<GameObject*> SceneReader::Load(const std::filesystem::path& file, Transform* parent) {
    SceneReader r;
    r.file_ = file.string();
    // Parsing and the check of the outer shape come before the holder is created, so a failure
    // here has nothing to undo.
    const Json doc = ReadJsonFile(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        throw DataError(r.file_ + ": expected {\"objects\": [...]}");
    }
    std::vector<GameObject*> made;
    const Json& objs = doc["objects"];
    // Build the trees under an inactive holder, read components, resolve references,
    // then move each root to its place, which runs the hooks. A data error destroys
    // the holder, so nothing half-made is left.
    GameObject* holder = GameObject::Create("(loading)");
    holder->SetActive(false);
    try {
        for (size_t i = 0; i < objs.size(); ++i) {
            r.BuildObject(objs[i], "/objects/" + std::to_string(i), &holder->transform(), false,
                          nullptr);
        }
        // The holder's children were made in file order, so roots_[i] belongs to objs[i] in the
        // next loop. The list must be full before the deferred steps run, because Resolve searches
        // it.
        for (int i = 0; i < holder->transform().childCount(); ++i) {
            r.roots_.push_back(&holder->transform().GetChild(i)->gameObject());
        }
        for (size_t i = 0; i < objs.size(); ++i) {
            r.ReadTree(*r.roots_[i], objs[i], "/objects/" + std::to_string(i));
        }
        // Runs after all components are added, since FieldReader::Component looks up a component
        // on the object it refers to. A step must not call Defer, as growing the list would
        // invalidate this loop.
        for (auto& step : r.deferred_) step();
    } catch (const DataError&) {
        // The objects built so far all hang under the holder, so destroying it removes them too,
        // and the error then goes on to the caller.
        DestroyImmediate(holder);
        throw;
    }
    // Walks the saved list and not the holder's children, because each SetParent takes a child
    // away and would shift the indices.
    for (GameObject* g : r.roots_) {
        g->transform().SetParent(parent, false);
        made.push_back(g);
    }
    // The holder has given up its roots by now, so only the holder itself goes.
    DestroyImmediate(holder);
    return made;
}

std::vector<std::unique_ptr<GameObject>> SceneReader::LoadTemplates(
    const std::filesystem::path& file) {
    SceneReader r;
    r.file_ = file.string();
    const Json doc = ReadJsonFile(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        throw DataError(r.file_ + ": expected {\"objects\": [...]}");
    }
    std::vector<std::unique_ptr<GameObject>> out;
    const Json& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        std::unique_ptr<GameObject> owned;
        r.BuildObject(objs[i], "/objects/" + std::to_string(i), nullptr, true, &owned);
        // Moving the pointer does not move the object, so the address BuildObject put in roots_
        // stays valid.
        out.push_back(std::move(owned));
    }
    // A second loop, so that components are read only when the templates of the whole file exist.
    // If an entry throws, out destroys the templates made so far.
    for (size_t i = 0; i < objs.size(); ++i) {
        r.ReadTree(*out[i], objs[i], "/objects/" + std::to_string(i));
    }
    // The steps refer to r, a local, so they have to run before the return.
    for (auto& step : r.deferred_) step();
    return out;
}

}  // namespace vel
