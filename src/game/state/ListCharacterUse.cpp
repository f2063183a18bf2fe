// ListCharacterUse: lives for the whole process and shares its model lists with Modules.
#include "game/state/ListCharacterUse.hpp"

#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"

namespace vel {

std::unique_ptr<vel::Component> ListCharacterUse::Clone() const {
    // A copy gets lists of its own, as a copied scene object would.
    auto copy = std::make_unique<ListCharacterUse>(*this);
    copy->listHeroUse = CopySharedList(listHeroUse);
    copy->listSkisUse = CopySharedList(listSkisUse);
    return copy;
}

void ListCharacterUse::RemapReferences(const vel::CloneMap& map) {
    for (auto* list : {listHeroUse.get(), listSkisUse.get()}) {
        for (auto*& model : *list) model = map.Map(model);
    }
}

void ListCharacterUse::Awake() {
    vel::DontDestroyOnLoad(&gameObject());
}

void ListCharacterUse::Start() {
    Modules::listHeroUse = listHeroUse;
    Modules::listSkisUse = listSkisUse;
}

}  // namespace vel
