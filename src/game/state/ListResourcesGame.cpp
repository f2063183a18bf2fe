// ListResourcesGame: shares its lists with Modules and the language table when it starts.
#include "game/state/ListResourcesGame.hpp"

#include "game/state/Modules.hpp"
#include "game/state/StateHooks.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

std::unique_ptr<vel::Component> ListResourcesGame::Clone() const {
    // A copy gets lists of its own, as a copied scene object would.
    auto copy = std::make_unique<ListResourcesGame>(*this);
    copy->listIconLang = CopySharedList(listIconLang);
    copy->listFontLangA = CopySharedList(listFontLangA);
    copy->listFontLangB = CopySharedList(listFontLangB);
    copy->listIconItem = CopySharedList(listIconItem);
    copy->listIconBonus = CopySharedList(listIconBonus);
    copy->listMissions = CopySharedList(listMissions);
    copy->listChallenge = CopySharedList(listChallenge);
    copy->audioSource = CopySharedList(audioSource);
    return copy;
}

void ListResourcesGame::Start() {
    // 1. Language resources.
    if (StateHooks::shareLanguageResources)
        StateHooks::shareLanguageResources(listIconLang, listFontLangA, listFontLangB);

    // 2. Icons, catalogs and sounds, shared with the game-wide state.
    Modules::listIconItem = listIconItem;
    Modules::listIconBonus = listIconBonus;
    Modules::listMissions = listMissions;
    Modules::listChallenge = listChallenge;
    Modules::iconHeadStart = iconHeadStart;
    Modules::iconScoreBooster = iconScoreBooster;
    Modules::iconAvatarNull = iconAvatarNull;
    Modules::audioSource = audioSource;
#define VELMORA_SHARE_CLIP(name) Modules::name = name;
    VELMORA_GAME_CLIPS(VELMORA_SHARE_CLIP)
#undef VELMORA_SHARE_CLIP

    // 3. The waiting label in the player's language (font first, then text).
    if (textWaitAMoment) {
        const std::size_t i = static_cast<std::size_t>(Modules::indexLanguage);
        if (i < listFontLangB->size()) textWaitAMoment->font = (*listFontLangB)[i];
        if (StateHooks::text) textWaitAMoment->text = StateHooks::text("menuWaitMoment");
    }

    // 4. 60 frames per second whatever the display's refresh rate.
    if (applyFrameRate) {
        applyFrameRate(60, false);
    } else {
        vel::log::Debug("Resources", "no frame-rate control set; target 60 fps, vsync off");
    }
}

}  // namespace vel
