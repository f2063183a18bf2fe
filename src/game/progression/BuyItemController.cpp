// BuyItemController: the stock line of a shop row.
#include "game/progression/BuyItemController.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/progression/ItemStock.hpp"
#include "game/progression/PageTexts.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Fills a shop row's stock line with the count held of its item, or with a fixed note for the
// mystery box. Start and the registered LoadDataNow call share one path through TotalLine, which
// is static and needs no row.
BuyItemController::BuyItemController() {
    if (!HasCall("LoadDataNow")) RegisterCall("LoadDataNow", &BuyItemController::LoadDataNow);
}

BuyItemController::BuyItemController(const BuyItemController& other) = default;

void BuyItemController::RemapReferences(const vel::CloneMap& map) {
    textTotal = map.Map(textTotal);
}

void BuyItemController::Start() {
    LoadDataNow();
}

std::string BuyItemController::TotalLine(int codeItem) {
    // Tested before the stock lookup, so the box gets its note whatever its count.
    if (codeItem == ItemStock::kMysteryBox) return PageTexts::Get("shopUseRight");
    const ItemStock stock = ItemStock::Of(codeItem);
    // A null counter gives an empty line; a counter holding 0 still prints its 0.
    if (!stock.count) return {};
    return PageTexts::Get("shopTotal") + " " + std::to_string(*stock.count);
}

void BuyItemController::LoadDataNow() {
    if (!textTotal) return;
    if (!AllLanguages::FontB().empty()) textTotal->font = AllLanguages::FontB();
    const std::string line = TotalLine(codeItem);
    // For a code without a counter the label keeps the text it already had.
    if (!line.empty()) textTotal->text = line;
}

}  // namespace vel
