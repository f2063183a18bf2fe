// FormGameMenu: wallet text and the coin flight of a reward on the menu.
#include "game/flow/FormGameMenu.hpp"

#include "game/state/Modules.hpp"
#include "game/track/EffectCoin.hpp"
#include "game/track/EffectUpScore.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Tween.hpp"

#include <string>

namespace vel {
namespace {
FormGameMenu* gInstance = nullptr;
}

FormGameMenu* FormGameMenu::instance() {
    return gInstance;
}

FormGameMenu::FormGameMenu() {
    RegisterCall("StartAnimationCoin", &FormGameMenu::StartAnimationCoin);
    RegisterCall("SetTextCoin", &FormGameMenu::SetTextCoin);
    RegisterCall("SetTextCoinAnim", &FormGameMenu::SetTextCoinAnim);
}

FormGameMenu::~FormGameMenu() {
    if (gInstance == this) gInstance = nullptr;
}

void FormGameMenu::Awake() {
    // The first menu to wake becomes the instance. A later copy does not replace it, and the
    // destructor clears the pointer only for the menu that holds it.
    if (!gInstance) gInstance = this;
}

void FormGameMenu::RemapReferences(const vel::CloneMap& map) {
    // A clone starts with the pointers of the object it was copied from, so each one is passed
    // through the clone map.
    posStart = map.Map(posStart);
    posMid = map.Map(posMid);
    posEnd = map.Map(posEnd);
    textCoin = map.Map(textCoin);
    for (auto& g : listCoin) g = map.Map(g);
}

void FormGameMenu::StartAnimationCoin() {
    if (gameObject().activeInHierarchy()) StartRoutine(Flight());
}

vel::Routine FormGameMenu::Flight() {
    for (vel::GameObject* coin : listCoin) {
        // Starts one coin every 0.1 s, so the fifth leaves 0.4 s after the first. A null coin or a
        // missing anchor ends the flight for the remaining coins too.
        if (!coin || !posStart || !posMid || !posEnd) break;
        // Coins and anchors are siblings in the layout, so local positions match.
        coin->transform().setLocalPosition(posStart->transform().localPosition());
        auto* fly = coin->GetComponent<EffectCoin>();
        if (!fly) fly = coin->AddComponent<EffectCoin>();
        fly->pulseTarget = nullptr;
        fly->onArrive = [this] { ScaleIconCoin(); };
        fly->SetUp(posMid->transform().localPosition(), posEnd->transform().localPosition());
        co_await vel::WaitSeconds(0.1f);
    }
}

void FormGameMenu::ScaleIconCoin() {
    if (!posEnd) return;
    vel::GameObject* icon = posEnd;
    // Grows to 1.1 and returns to 1.0, 0.1 s each way. Both are fixed sizes, so coins landing
    // close together do not add up to a larger icon.
    vel::Tween::Scale(icon, glm::vec3(1.1f), 0.1f).onComplete([icon] {
        vel::Tween::Scale(icon, glm::vec3(1.0f), 0.1f);
    });
}

void FormGameMenu::SetTextCoin() {
    if (textCoin) textCoin->text = std::to_string(Modules::totalCoin);
}

void FormGameMenu::SetTextCoinAnim() {
    if (!textCoin) return;
    // A wallet of 1500 hands 1500 and 1300 to the effect; without that component the amount is
    // written directly.
    const float wallet = static_cast<float>(Modules::totalCoin);
    if (auto* up = textCoin->gameObject().GetComponent<EffectUpScore>())
        up->StartEffect(wallet, wallet - 200.0f);
    else
        SetTextCoin();
}

}  // namespace vel
