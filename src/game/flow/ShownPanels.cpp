// Registry of pages and dialogs.
#include "game/flow/ShownPanels.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vd {
namespace {
std::vector<ShownPanel*>& All() {
    static std::vector<ShownPanel*> all;
    return all;
}
}  // namespace

void ShownPanel::Awake() { ShownPanels::Add(this); }
void ShownPanel::OnDestroy() { ShownPanels::Remove(this); }

void ShownPanels::Add(ShownPanel* p) { All().push_back(p); }
void ShownPanels::Remove(ShownPanel* p) { All().erase(std::remove(All().begin(), All().end(), p), All().end()); }

std::vector<std::string> ShownPanels::Names() {
    std::vector<std::string> out;
    for (ShownPanel* p : All()) {
        if (p->gameObject().activeInHierarchy()) out.push_back(p->gameObject().name());
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<std::string>>> ShownPanels::Texts() {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (ShownPanel* p : All()) {
        if (!p->gameObject().activeInHierarchy()) continue;
        std::vector<vel::Text*> texts;
        p->gameObject().GetComponentsInChildren(texts);
        std::vector<std::string> visible;
        for (vel::Text* t : texts)
            if (t->enabled() && !t->text.empty()) visible.push_back(t->text);
        out.emplace_back(p->gameObject().name(), std::move(visible));
    }
    return out;
}

}  // namespace vd
