// Scene data files: objects, their children and components described in JSON.
//
// {"objects": [{"name": "Bar", "active": true, "layer": "UI", "tag": "...",
//               "position": [x, y, z], "rotation": [x, y, z] (Euler degrees),
//               "scale": [x, y, z],
//               "components": [{"type": "Image", ...fields...}],
//               "children": [...]}]}
//
// A field whose text starts with "@" names another object by path ("@Canvas/Bar",
// searched from the file's roots, then the whole scene) and is resolved after every
// object of the file exists. Every error names the file and the JSON path inside it.
#pragma once

#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel {

class Component;
class GameObject;
class Transform;

class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the fields of one component entry. Every getter reports a wrong type with
// the file and path; a missing key gives the default.
class FieldReader {
  public:
    FieldReader(const Json& json, std::string path, class SceneReader& scene)
        : json_(json), path_(std::move(path)), scene_(scene) {}

    // Every getter asks through Has, so the reader learns which keys are known.
    [[nodiscard]] bool Has(const char* key) const;
    // Marks a key as one this component reads, present or not.
    void Known(const char* key) const;
    float Float(const char* key, float def) const;
    int Int(const char* key, int def) const;
    bool Bool(const char* key, bool def) const;
    std::string String(const char* key, const std::string& def = {}) const;
    glm::vec2 Vec2(const char* key, glm::vec2 def) const;
    glm::vec3 Vec3(const char* key, glm::vec3 def) const;
    glm::vec4 Color(const char* key, glm::vec4 def) const;  // [r,g,b,a] 0..1 or "#rrggbb[aa]"
    std::vector<std::string> Strings(const char* key) const;
    std::vector<float> Floats(const char* key) const;
    // Object references: set once every object of the file exists.
    void Object(const char* key, std::function<void(GameObject*)> set) const;
    void Objects(const char* key, std::function<void(std::vector<GameObject*>)> set) const;
    template <class T>
    void Component(const char* key, T*& field) const {
        Object(key,
               [&field](GameObject* g) { field = g ? g->template GetComponent<T>() : nullptr; });
    }
    [[nodiscard]] const Json& json() const { return json_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[noreturn]] void Fail(const char* key, const std::string& what) const;
    [[nodiscard]] SceneReader& scene() const { return scene_; }
    // The first key of the entry that no reader asked about ("type" aside), or empty.
    [[nodiscard]] std::string FirstUnasked() const;

  private:
    const Json& At(const char* key) const;
    const Json& json_;
    std::string path_;
    SceneReader& scene_;
    mutable std::vector<std::string> asked_;
};

class ComponentTypes {
  public:
    using Reader = std::function<void(GameObject&, const FieldReader&)>;
    // Registers a component type for scene files; the reader adds it and reads fields.
    static void Register(const std::string& type, Reader reader);
    template <class T>
    static void Register(const std::string& type,
                         std::function<void(T&, const FieldReader&)> fields) {
        Register(type, [fields](GameObject& g, const FieldReader& r) {
            T* c = g.template AddComponent<T>();
            if (fields) fields(*c, r);
        });
    }
    [[nodiscard]] static bool Has(const std::string& type);
};

class SceneReader {
  public:
    // Reads `file` and creates its objects under `parent` (or as scene roots).
    // Throws DataError naming the file and the path; nothing half-made is left behind.
    static std::vector<GameObject*> Load(const std::filesystem::path& file,
                                         Transform* parent = nullptr);
    // Reads `file` into templates owned by the caller (no hooks run).
    static std::vector<std::unique_ptr<GameObject>> LoadTemplates(
        const std::filesystem::path& file);

    [[nodiscard]] const std::string& file() const { return file_; }
    void Defer(std::function<void()> step) { deferred_.push_back(std::move(step)); }
    [[nodiscard]] GameObject* Resolve(const std::string& path) const;

  private:
    std::string file_;
    std::vector<GameObject*> roots_;
    std::vector<std::function<void()>> deferred_;
    GameObject* BuildObject(const Json& j, const std::string& path, Transform* parent,
                            bool asTemplate, std::unique_ptr<GameObject>* owned);
    void ReadComponents(GameObject& g, const Json& j, const std::string& path);
    // Components of an object already built, then of its children.
    void ReadTree(GameObject& g, const Json& j, const std::string& path);
};

}  // namespace vel
