// Registry of pages and dialogs.
#include "game/flow/ShownPanels.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vel {
namespace {
// Keeps one process-wide list of marker components, which add themselves in Awake and leave in
// OnDestroy, and reads from it the names and texts of those active in the scene. The list holds
// plain pointers and owns nothing, so an entry has to be removed before its component dies.
std::vector<ShownPanel*>& All() {
    static std::vector<ShownPanel*> all;
    return all;
}
}  // namespace

void ShownPanel::Awake() {
    ShownPanels::Add(this);
}
void ShownPanel::OnDestroy() {
    ShownPanels::Remove(this);
}

void ShownPanels::Add(ShownPanel* p) {
    All().push_back(p);
}
void ShownPanels::Remove(ShownPanel* p) {
    // Removing a pointer that is not listed changes nothing, and the rest keep their order.
    All().erase(std::remove(All().begin(), All().end(), p), All().end());
}

std::vector<std::string> ShownPanels::Names() {
    std::vector<std::string> out;
    for (ShownPanel* p : All()) {
        if (p->gameObject().activeInHierarchy()) out.push_back(p->gameObject().name());
    }
    return out;
}

vel::Json ShownPanels::Texts() {
    vel::Json out = vel::Json::object();
    for (ShownPanel* p : All()) {
        if (!p->gameObject().activeInHierarchy()) continue;
        std::vector<vel::Text*> texts;
        p->gameObject().GetComponentsInChildren(texts);
        vel::Json list = vel::Json::array();
        for (vel::Text* t : texts)
            if (t->isActiveAndEnabled() && !t->text.empty()) list.push_back(t->text);
        // Panels with the same name share one key, so the later one's texts replace the earlier
        // one's.
        out[p->gameObject().name()] = list;
    }
    return out;
}

}  // namespace vel
