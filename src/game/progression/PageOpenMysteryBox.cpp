// PageOpenMysteryBox: opening the boxes won in a run or bought in the shop.
#include "game/progression/PageOpenMysteryBox.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/progression/ItemBonusInformation.hpp"
#include "game/progression/MysteryReward.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace vel {
namespace {

// Runs the page as a two-step tap cycle over the flags openDone and allowTap. CallStart lays out a
// fresh box and clears openDone. The first TapScene plays the opening, blocks taps and schedules
// CreateItemBonus and AllowClickTap by name. CreateItemBonus draws and grants the reward, takes
// the box off Modules::totalMysteryBox and sets openDone, so the next tap either runs CallStart
// again or leaves the page.
void Fire(vel::GameObject* g, const char* trigger) {
    if (auto* a = g ? g->GetComponent<vel::Animator>() : nullptr) a->SetTrigger(trigger);
}

// The copy goes under the original's own parent, or under none when the original is a root. It is
// switched on explicitly because the templates are kept hidden. A null original gives null, which
// lets callers pass unset fields.
vel::GameObject* CopyBeside(vel::GameObject* original) {
    if (!original) return nullptr;
    vel::GameObject* parent = original->parent();
    vel::GameObject* copy = vel::Instantiate(*original, parent ? &parent->transform() : nullptr);
    copy->SetActive(true);
    return copy;
}

}  // namespace

PageOpenMysteryBox::PageOpenMysteryBox() {
    // The names are registered once and serve later instances too, including copies, whose
    // constructor registers nothing.
    if (HasCall("CallStart")) return;
    // These strings must match the ones given to Invoke in TapScene and to SendMessage by other
    // pages.
    RegisterCall("CallStart", &PageOpenMysteryBox::CallStart);
    RegisterCall("TapScene", &PageOpenMysteryBox::TapScene);
    RegisterCall("CreateItemBonus", &PageOpenMysteryBox::CreateItemBonus);
    RegisterCall("AllowClickTap", &PageOpenMysteryBox::AllowClickTap);
}

PageOpenMysteryBox::PageOpenMysteryBox(const PageOpenMysteryBox& other) = default;

void PageOpenMysteryBox::Update() {
    // Back counts as a tap, except in the frame CallStart ran, so the press that brought the page
    // up cannot also open the box.
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) TapScene();
}

void PageOpenMysteryBox::CallStart() {
    openedFrame_ = vel::Time::frameCount();
    openDone = false;
    allowTap = true;
    DialogPanel::SetText(textKey, std::to_string(Modules::totalKey));
    DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
    // CreateItemBonus lowers the total without touching this text. With 3 boxes it reads 3 through
    // the whole opening and turns to 2 at the next CallStart.
    DialogPanel::SetText(textBox, std::to_string(Modules::totalMysteryBox));
    // The templates stay hidden beside their copies, in the page's studio.
    if (mysteryBoxUse && vel::GameObject::IsAlive(mysteryBoxUse)) vel::Destroy(mysteryBoxUse);
    mysteryBoxUse = CopyBeside(mysteryBox);
    if (effectAuraUse && vel::GameObject::IsAlive(effectAuraUse)) vel::Destroy(effectAuraUse);
    effectAuraUse = CopyBeside(effectAura);
    if (itemBonus && vel::GameObject::IsAlive(itemBonus)) vel::Destroy(itemBonus);
    itemBonus = nullptr;
    DialogPanel::Show(textTitleItem ? &textTitleItem->gameObject() : nullptr, false);
    DialogPanel::Show(textNoteItem ? &textNoteItem->gameObject() : nullptr, false);
    DialogPanel::UseFontA(textStatus);
    DialogPanel::SetText(textStatus, PageTexts::Get("otherTapOpen"));
}

void PageOpenMysteryBox::TapScene() {
    if (!allowTap) return;
    if (!openDone) {
        allowTap = false;
        Modules::PlayAudioClipFree(Modules::audioOpenBox, false);
        Fire(mysteryBoxUse, "TriOpen");
        // The delayed destroy leaves the box in place for its opening animation and for the
        // position read below.
        if (mysteryBoxUse) vel::Destroy(mysteryBoxUse, 0.4f);
        // The burst goes off where the box stands.
        if (effectExplosion) {
            vel::GameObject* burst = CopyBeside(effectExplosion);
            if (mysteryBoxUse)
                burst->transform().setPosition(mysteryBoxUse->transform().position());
            vel::Destroy(burst, 2.0f);
        }
        // Forgetting the box here keeps CallStart from destroying it a second time.
        mysteryBoxUse = nullptr;
        // With the default 0.5 s the reward exists, and openDone is set, before taps return at 1
        // s.
        Invoke("CreateItemBonus", timeCreateItem);
        Invoke("AllowClickTap", 1.0f);
        return;
    }
    DialogPanel::ButtonSound();
    // The opened box is already off the total. Starting from 2, the first reward leaves 1 and this
    // tap sets up another box; the second leaves 0 and the tap goes on to the next page.
    if (Modules::totalMysteryBox > 0) {
        CallStart();
        return;
    }
    // Only the exact name "ShopItems" leads to the shop; any other value leads to the achievement
    // page.
    if (Modules::nextPageOpenBox == "ShopItems") {
        DialogPanel::Show(Modules::containShopItem, true);
        if (Modules::containShopItem) Modules::containShopItem->SendMessage("CallStart");
    } else {
        DialogPanel::Show(Modules::containAchievement, true);
        if (Modules::containAchievement) Modules::containAchievement->SendMessage("CallStart");
    }
    DialogPanel::Show(Modules::containOpenBox, false);
}

void PageOpenMysteryBox::CreateItemBonus() {
    if (effectAuraUse) {
        if (auto* a = effectAuraUse->GetComponent<vel::Animator>()) {
            a->ResetTrigger("TriOpen");
            a->SetTrigger("TriOpen");
        }
    }
    const MysteryKind kind = MysteryReward::KindOfRoll(vel::Random::Range(0, 100));
    const auto index = static_cast<size_t>(kind);
    // The kind's number is the position in listItemBonus, so a short list yields no tile instead
    // of a read past its end.
    vel::GameObject* tile = index < listItemBonus.size() ? listItemBonus[index] : nullptr;
    auto* info = tile ? tile->GetComponent<ItemBonusInformation>() : nullptr;
    // Without a tile nothing is granted, yet the box is still used up below and the page can go
    // on.
    if (!info || !containItemBonus) {
        vel::log::Error("Box", "no reward tile for kind {}; the box gives nothing", index);
    } else {
        if (itemBonus && vel::GameObject::IsAlive(itemBonus)) vel::Destroy(itemBonus);
        itemBonus = vel::Instantiate(*tile, &containItemBonus->transform());
        itemBonus->SetActive(true);
        itemBonus->transform().setLocalPosition(glm::vec3(0.0f));
        itemBonus->transform().setLocalEulerAngles(glm::vec3(0.0f));
        Fire(containItemBonus, "TriOpen");
        // The draw is fractional and rounded to the nearest whole: within [100, 200], 149.6
        // becomes 150.
        const int amount =
            static_cast<int>(std::lround(vel::Random::Range(info->valueItem.x, info->valueItem.y)));
        const int count = MysteryReward::Grant(kind, amount);
        if (kind == MysteryKind::coins) DialogPanel::SetText(textCoin, std::to_string(count));
        if (kind == MysteryKind::keys) DialogPanel::SetText(textKey, std::to_string(count));
        // The title shows the amount drawn, before any cap on the count.
        const int shown = kind == MysteryKind::coins ? MysteryReward::CoinsGranted(amount) : amount;
        // Coins and keys read as "150 name", the other kinds as "3x name".
        const bool times = kind != MysteryKind::coins && kind != MysteryKind::keys;
        // The number completes the text keys: indexInfo 2 gives "otherNameItemBonus2" and
        // "otherInfoItemBonus2".
        const std::string n = std::to_string(info->indexInfo);
        DialogPanel::Show(textTitleItem ? &textTitleItem->gameObject() : nullptr, true);
        DialogPanel::UseFontA(textTitleItem);
        DialogPanel::SetText(textTitleItem, std::to_string(shown) + (times ? "x" : "") + " " +
                                                PageTexts::Get("otherNameItemBonus" + n));
        DialogPanel::Show(textNoteItem ? &textNoteItem->gameObject() : nullptr, true);
        if (textNoteItem && !AllLanguages::FontB().empty())
            textNoteItem->font = AllLanguages::FontB();
        DialogPanel::SetText(textNoteItem, PageTexts::Get("otherInfoItemBonus" + n));
    }
    Modules::totalMysteryBox = Modules::totalMysteryBox > 0 ? Modules::totalMysteryBox - 1 : 0;
    DialogPanel::SetText(textStatus, PageTexts::Get("otherTapContinue"));
    openDone = true;
}

void PageOpenMysteryBox::AllowClickTap() {
    allowTap = true;
}

}  // namespace vel
