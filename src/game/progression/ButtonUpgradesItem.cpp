// ButtonUpgradesItem: buying upgrade levels.
#include "game/progression/ButtonUpgradesItem.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/progression/UpgradesController.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Raises the level of an upgrade row, paid with coins or granted through the free button. Both
// routes change the level through the pointer from UpgradesController::LevelOf, save it, and have
// the row's UpgradesController reload. A refusal goes to ShowError, which swaps the level bar for
// the note and schedules ReturnValueTotal by its registered name to swap them back.
ButtonUpgradesItem::ButtonUpgradesItem() {
    RegisterCalls();
}

ButtonUpgradesItem::ButtonUpgradesItem(const ButtonUpgradesItem& other) = default;

void ButtonUpgradesItem::RegisterCalls() {
    // The first name stands for the whole set: the four calls are registered together, so finding
    // one means the rest are there.
    if (HasCall("ButtonClick")) return;
    RegisterCall("ButtonClick", &ButtonUpgradesItem::ButtonClick);
    RegisterCall("ButtonClickFree", &ButtonUpgradesItem::ButtonClickFree);
    RegisterCall("FreeUpgradeSuccess", &ButtonUpgradesItem::FreeUpgradeSuccess);
    RegisterCall("ReturnValueTotal", &ButtonUpgradesItem::ReturnValueTotal);
}

void ButtonUpgradesItem::RemapReferences(const vel::CloneMap& map) {
    progressBox = map.Map(progressBox);
    textCost = map.Map(textCost);
    textNote = map.Map(textNote);
    textCoin = map.Map(textCoin);
}

void ButtonUpgradesItem::Start() {
    // Taken before a message can recolour the note, because ReturnValueTotal restores this value.
    if (textNote) originColorNote = textNote->color;
}

void ButtonUpgradesItem::RefreshRow() {
    // The row sits two levels up: Row / Buttons / this button.
    vel::GameObject* buttons = gameObject().parent();
    vel::GameObject* row = buttons ? buttons->parent() : nullptr;
    auto* display = row ? row->GetComponent<UpgradesController>() : nullptr;
    if (display) display->LoadDataNow();
}

void ButtonUpgradesItem::ButtonClick() {
    if (textNote && !AllLanguages::FontB().empty()) textNote->font = AllLanguages::FontB();
    DialogPanel::ButtonSound();
    int* level = UpgradesController::LevelOf(codeItem);
    // Without a level for this code, or without a label to read the price from, nothing is sold
    // and no message appears.
    if (!level || !textCost) return;
    // The price on show is the price paid.
    const int price = Modules::IntParseFast(textCost->text);
    // Having exactly the price is enough. Because this test precedes the cap, a player short of
    // coins on a full row sees the coin message, not the maximum-level one.
    if (Modules::totalCoin < price) {
        ShowError(PageTexts::Get("shopNotEnough"));
        return;
    }
    if (*level < Modules::maxLevelItem) {
        *level += 1;
        // The test above keeps the balance from going below zero: 700 coins less a price of 500
        // leave 200.
        Modules::totalCoin -= price;
        Modules::SaveCoin();
        DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
        UpgradesController::SaveLevel(codeItem);
        // Comes after the level has been raised and saved, so the row reloads with the new value.
        RefreshRow();
    } else {
        ShowError(PageTexts::Get("shopMaxLevel"));
    }
}

void ButtonUpgradesItem::ButtonClickFree() {
    DialogPanel::ButtonSound();
    // A video shown pays one level at once; the tap itself pays one more, so a player
    // with no video on offer still gets a level.
    if (!AdHooks::WatchRewarded([this] { FreeUpgradeSuccess(); })) {
        vel::log::Info("Shop", "no rewarded video ready; one free level");
    }
    FreeUpgradeSuccess();
}

void ButtonUpgradesItem::FreeUpgradeSuccess() {
    int* level = UpgradesController::LevelOf(codeItem);
    if (!level) return;
    // The cap is tested on each call, so two grants in a row cannot pass it: from one level below
    // maxLevelItem, the first takes the last level and the second shows the message.
    if (*level < Modules::maxLevelItem) {
        *level += 1;
        UpgradesController::SaveLevel(codeItem);
        RefreshRow();
    } else {
        ShowError(PageTexts::Get("shopMaxLevel"));
    }
}

void ButtonUpgradesItem::ShowError(const std::string& errorData) {
    if (progressBox) progressBox->SetActive(false);
    if (textNote) {
        // ReturnValueTotal leaves the note's object inactive, so each message has to activate it
        // again before its text can show.
        textNote->gameObject().SetActive(true);
        textNote->text = errorData;
        textNote->color = colorError;
    }
    Invoke("ReturnValueTotal", 1.0f);
}

void ButtonUpgradesItem::ReturnValueTotal() {
    if (progressBox) progressBox->SetActive(true);
    if (textNote) {
        textNote->gameObject().SetActive(false);
        textNote->text.clear();
        textNote->color = originColorNote;
    }
}

}  // namespace vel
