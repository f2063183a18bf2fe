// Scene registry, asynchronous scene loads and look-ups.
#include "platform/core/Scene.hpp"

#include "platform/core/EngineImpl.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"

#include <map>

namespace vel {
namespace {

// Keeps a table of scene builders by name and makes a scene by running its builder on a fresh,
// empty Scene. LoadScene switches at once, while LoadSceneAsync only leaves the name in the
// engine's pendingScene, which is also what loading() tests. A scene must be registered before
// either call, or the call logs an error and returns false.
std::map<std::string, SceneManager::Builder>& Registry() {
    static std::map<std::string, SceneManager::Builder> r;
    return r;
}

// A deep search goes below one root before it looks at the next, so a match under the first root
// wins over a later root of that name.
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& name,
                   bool deep) {
    for (auto& r : roots) {
        if (r->name() == name) return r.get();
        if (deep) {
            if (GameObject* g = r->FindChild(name)) return g;
        }
    }
    return nullptr;
}

}  // namespace

GameObject* Scene::Find(const std::string& name, bool deep) const { return FindIn(roots_, name, deep); }

void SceneManager::Register(const std::string& name, Builder builder) {
    Registry()[name] = std::move(builder);
}

bool SceneManager::Has(const std::string& name) { return Registry().count(name) != 0; }

bool SceneManager::LoadSceneAsync(const std::string& name) {
    if (!Has(name)) {
        log::Error("Scene", "no scene named '{}'", name);
        return false;
    }
    // A second request made before the switch replaces the first.
    Engine::Get().impl().pendingScene = name;
    return true;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!Has(name)) {
        log::Error("Scene", "no scene named '{}'", name);
        return false;
    }
    Engine::Get().impl().SwitchScene(name);
    return true;
}

bool SceneManager::loading() { return !Engine::Get().impl().pendingScene.empty(); }

Scene& SceneManager::active() { return Engine::Get().activeScene(); }

GameObject* SceneManager::Find(const std::string& name) {
    auto& e = Engine::Get().impl();
    if (GameObject* g = FindIn(e.persistent.roots_, name, true)) return g;
    return FindIn(e.active->roots_, name, true);
}

void SceneManager::ClearRegistry() { Registry().clear(); }

void Engine::Impl::SwitchScene(const std::string& name) {
    auto it = Registry().find(name);
    // Leaves before anything is destroyed, so an unknown name keeps the current scene.
    if (it == Registry().end()) return;
    DestroyScene(*active);
    // Systems are told once the old objects are destroyed and before the new scene exists.
    for (EngineSystem* s : systems) s->OnSceneUnloaded();
    active = std::make_unique<Scene>(name);
    log::Info("Scene", "loading '{}'", name);
    // The copy stays alive even if the builder replaces its own entry or clears the registry while
    // it runs.
    SceneManager::Builder builder = it->second;  // a builder may register scenes
    builder(*active);
}

}  // namespace vel
