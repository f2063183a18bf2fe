// ButtonBuyItem: buying single-use items; a bought box is opened at once.
#include "game/progression/ButtonBuyItem.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/progression/BuyItemController.hpp"
#include "game/progression/ItemStock.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Sells single-use items for coins. ButtonClick takes the price from the textCost label, then
// either refuses or takes the coins and saves; a mystery box goes straight to the opening page,
// other items into the stock. Refuse puts the reason in textNote, and ReturnValueTotal brings back
// the stock line one second later in the colour Start remembered. Registration is skipped when
// "ButtonClick" already has a handler.
ButtonBuyItem::ButtonBuyItem() {
    if (HasCall("ButtonClick")) return;
    RegisterCall("ButtonClick", &ButtonBuyItem::ButtonClick);
    RegisterCall("ReturnValueTotal", &ButtonBuyItem::ReturnValueTotal);
}

ButtonBuyItem::ButtonBuyItem(const ButtonBuyItem& other) = default;

// A copied button still points at the original's texts until they are mapped here.
void ButtonBuyItem::RemapReferences(const vel::CloneMap& map) {
    textCost = map.Map(textCost);
    textNote = map.Map(textNote);
    textCoin = map.Map(textCoin);
}

void ButtonBuyItem::Start() {
    // Kept before a refusal can recolour the note, as ReturnValueTotal needs the original colour.
    if (textNote) originColorNote = textNote->color;
}

void ButtonBuyItem::ButtonClick() {
    if (textNote && !AllLanguages::FontB().empty()) textNote->font = AllLanguages::FontB();
    DialogPanel::ButtonSound();
    if (!textCost) return;
    // The label is the price, so its text has to stay a number IntParseFast can read. Having
    // exactly the price is enough: 500 coins buy an item at 500.
    const int price = Modules::IntParseFast(textCost->text);
    // The coin check comes first, even for an item at its cap.
    if (price > Modules::totalCoin) {
        Refuse(PageTexts::Get("shopNotEnough"));
        return;
    }
    if (codeItem == ItemStock::kMysteryBox) {
        if (!Modules::containOpenBox) {
            // Without the box page a box bought could never be opened: sell none.
            vel::log::Error("Shop", "no mystery-box page; the box is not sold");
            return;
        }
        Modules::totalCoin -= price;
        Modules::SaveCoin();
        DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
        // The box bought is the one opened now; the run's box counter stays as it is.
        Modules::nextPageOpenBox = "ShopItems";
        // The page is shown before it gets "CallStart", and nextPageOpenBox is already set by
        // then.
        DialogPanel::Show(Modules::containOpenBox, true);
        DialogPanel::Show(Modules::containShopItem, false);
        Modules::containOpenBox->SendMessage("CallStart");
        return;
    }
    const ItemStock stock = ItemStock::Of(codeItem);
    // A code without a stock counter ends here, before any coins are taken.
    if (!stock.count) return;
    // Tested before paying: with a cap of 10, the tenth item is sold and the eleventh refused at
    // no cost.
    if (*stock.count >= stock.cap) {
        Refuse(PageTexts::Get("shopMaxNumber"));
        return;
    }
    *stock.count += 1;
    Modules::totalCoin -= price;
    Modules::SaveCoin();
    DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
    // Coins and stock are saved separately, so a purchase needs both calls.
    stock.save();
    // Built after the count went up, so the line includes the item just bought.
    DialogPanel::SetText(textNote, BuyItemController::TotalLine(codeItem));
}

void ButtonBuyItem::Refuse(const std::string& text) {
    if (textNote) {
        textNote->text = text;
        textNote->color = colorNotCoin;
    }
    Invoke("ReturnValueTotal", 1.0f);
}

void ButtonBuyItem::ReturnValueTotal() {
    if (!textNote) return;
    const std::string line = BuyItemController::TotalLine(codeItem);
    // An item without a total line keeps the text it has; the colour is restored either way.
    if (!line.empty()) textNote->text = line;
    textNote->color = originColorNote;
}

}  // namespace vel
