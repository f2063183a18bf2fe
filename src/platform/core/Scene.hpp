// Scenes by name, loaded asynchronously; the objects kept across loads.
#pragma once

#include "platform/core/Engine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class GameObject;
class Transform;
void DontDestroyOnLoad(GameObject*);

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Root object of this scene (or of the kept objects) with this name; depth-first
    // when `deep`.
    [[nodiscard]] GameObject* Find(const std::string& name, bool deep = false) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;
    friend struct Engine::Impl;
    friend GameObject* Instantiate(const GameObject&, Transform*, bool);
    friend void DontDestroyOnLoad(GameObject*);
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    // A scene is made by its builder (which usually loads data/ files).
    static void Register(const std::string& name, Builder builder);
    [[nodiscard]] static bool Has(const std::string& name);
    // Replaces the active scene on a later frame (the start of the next frame).
    // Returns false, and logs, for an unknown name.
    static bool LoadSceneAsync(const std::string& name);
    // Replaces it now; for the first scene and for tests.
    static bool LoadScene(const std::string& name);
    [[nodiscard]] static bool loading();
    [[nodiscard]] static Scene& active();
    // Every scene object named `name`, in kept objects first, then the active scene,
    // depth-first; null when none.
    [[nodiscard]] static GameObject* Find(const std::string& name);
    static void ClearRegistry();
};

}  // namespace vel
