// Hit tests and press-by-name over every loaded scene.
#include "platform/ui/Ui.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/detail/UiTree.hpp"

namespace vel {
namespace {

// Finds what lies under a screen point or what answers to a name. Hit tests go through
// detail::WalkUi, while name searches descend the object trees with Search, which asks NameMatches
// at each active object it reaches. PressByName builds on FindControl, so it presses the control
// that FindControl returns for the same name.
bool NameMatches(const GameObject& o, const std::string& name) {
    if (name.find('/') == std::string::npos) return o.name() == name;
    // Compare the path's last segments with the object and its parents.
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p && path.size() < name.size(); p = p->parent()) {
        path = p->name() + "/" + path;
    }
    // The match must start at a segment: "Menu/ButtonPlay" fits the path "Menu/ButtonPlay" but not
    // "MainMenu/ButtonPlay", where the character before the match is 'n' and not a slash.
    return path == name || (path.size() > name.size() &&
                            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                            path[path.size() - name.size() - 1] == '/');
}

Selectable* Search(const GameObject& o, const std::string& name) {
    if (!o.activeInHierarchy()) return nullptr;
    // A match without an enabled control does not end the search; the children are still tried.
    if (NameMatches(o, name)) {
        for (Selectable* s : o.GetComponents<Selectable>()) {
            if (s->isActiveAndEnabled()) return s;
        }
    }
    for (auto& c : o.children()) {
        if (Selectable* s = Search(*c, name)) return s;
    }
    return nullptr;
}

}  // namespace

GameObject* Ui::Raycast(glm::vec2 screen) {
    GameObject* top = nullptr;
    detail::WalkUi([&](const detail::UiNode& n) {
        if (!n.raycasts) return;
        const glm::vec2 p = n.fit.ScreenToCanvas(screen);
        if (n.clipped &&
            (p.x < n.clipMin.x || p.y < n.clipMin.y || p.x > n.clipMax.x || p.y > n.clipMax.y)) {
            return;
        }
        for (Graphic* g : n.object->GetComponents<Graphic>()) {
            if (g->raycastTarget && g->isActiveAndEnabled() && n.placement.ContainsCanvasPoint(p)) {
                // Later nodes draw over earlier ones, so a new hit replaces the last. The return
                // leaves this node only, not the walk.
                top = n.object;
                return;
            }
        }
    });
    return top;
}

Selectable* Ui::FindControl(const std::string& name) {
    Engine& e = Engine::Get();
    for (Scene* scene : {&e.persistentScene(), &e.activeScene()}) {
        for (auto& root : scene->roots()) {
            if (Selectable* s = Search(*root, name)) return s;
        }
    }
    return nullptr;
}

bool Ui::PressByName(const std::string& name) {
    Selectable* s = FindControl(name);
    if (!s) {
        log::Warn("UI", "press {}: no active control of that name", name);
        return false;
    }
    // Only the first match is tried: a later control of the same name is not pressed when this one
    // refuses.
    if (!s->Press()) {
        log::Warn("UI", "press {}: the control is not interactable", name);
        return false;
    }
    return true;
}

}  // namespace vel
