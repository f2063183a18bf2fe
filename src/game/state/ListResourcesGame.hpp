// ListResourcesGame: the first scene's holder of icons, fonts, catalogs and sounds,
// handed to the game-wide state and the language table at start-up.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/ListChallengeClass.hpp"
#include "game/state/ListMissionsClass.hpp"
#include "game/state/SharedList.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

#include <functional>
#include <memory>

namespace vel {

class FieldReader;

// The 25 clips, named as in Modules.
// clang-format off
#define VELMORA_GAME_CLIPS(X)                                                                      \
    X(audioBackgrond) X(audioRoadBonus) X(audioButton) X(audioTapPlay) X(audioOpenBox)             \
    X(audioSwipeMove) X(audioSwipeUp) X(audioSwipeDown) X(audioUpSkis) X(audioCollider)            \
    X(audioColliderDie) X(audioSurprise) X(audioShowMessage) X(audioRocket) X(audioCable)          \
    X(audioTrapoline) X(audioBrokenGlass) X(audioParReborn) X(audioParColSkis) X(audioBonusText)   \
    X(audioEatBonusBox) X(audioPoStart) X(audioPoNear) X(audioPoFar) X(audioCoin)
// clang-format on

class ListResourcesGame : public vel::Behaviour<ListResourcesGame> {
  public:
    // One entry per language.
    SharedList<SpritePtr> listIconLang = MakeSharedList<SpritePtr>();
    SharedList<FontName> listFontLangA = MakeSharedList<FontName>();
    SharedList<FontName> listFontLangB = MakeSharedList<FontName>();
    // Icons.
    SharedList<SpritePtr> listIconItem = MakeSharedList<SpritePtr>();
    SharedList<SpritePtr> listIconBonus = MakeSharedList<SpritePtr>();
    SpritePtr iconHeadStart, iconScoreBooster, iconAvatarNull;
    // Catalogs.
    SharedList<ListMissionsClass> listMissions = MakeSharedList<ListMissionsClass>();
    SharedList<ListChallengeClass> listChallenge = MakeSharedList<ListChallengeClass>();
    // The "wait a moment" label of the first scene.
    vel::Text* textWaitAMoment = nullptr;
    // The one-shot sound pool and the clips.
    SharedList<vel::AudioSource*> audioSource = MakeSharedList<vel::AudioSource*>();
#define VELMORA_DECLARE_CLIP(name) vel::AudioClipPtr name;
    VELMORA_GAME_CLIPS(VELMORA_DECLARE_CLIP)
#undef VELMORA_DECLARE_CLIP

    // The app owns the frame rate: it sets this to apply a target rate and the
    // vertical-sync switch. Unset (tests), the request is only logged.
    static inline std::function<void(int targetFrameRate, bool vSync)> applyFrameRate;

    [[nodiscard]] std::unique_ptr<vel::Component> Clone() const override;
    void Start() override;

    // Scene data: the icon lists and the mission catalog name the game's drawn icons
    // ("listIconItem": ["hoverboard", ...], "listMissions": [{"icon": "star", "model": "@..."}]).
    void ReadIcons(const vel::FieldReader& r);
};

}  // namespace vel
