// ProgressionPages: the economy pages in the play scene, and their scene-file readers.
//
// Readers: object and text fields take "@path" references under their own names,
// lists ["@...", ...], colours [r, g, b, a] or "#rrggbb", points [x, y, z].
// PageShopItems also takes "labels" and "upgradeNotes": {"@path/to/Text": "textKey"}.
#include "game/progression/ProgressionPages.hpp"

#include "game/flow/PageMainGame.hpp"
#include "game/progression/ButtonBuyItem.hpp"
#include "game/progression/ButtonDownItem.hpp"
#include "game/progression/ButtonUpgradesItem.hpp"
#include "game/progression/BuyItemController.hpp"
#include "game/progression/ChangeImageClick.hpp"
#include "game/progression/ItemBonusInformation.hpp"
#include "game/progression/PageConstructHero.hpp"
#include "game/progression/PageOpenMysteryBox.hpp"
#include "game/progression/PageShopItems.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/progression/RotateZModels.hpp"
#include "game/progression/UpgradesController.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ScrollList.hpp"
#include "platform/ui/Text.hpp"

#include <fstream>
#include <map>

namespace vel {
namespace {

using vel::FieldReader;

// {"@path/to/Text": "textKey", ...} into (text, key) pairs, resolved once the file is read.
void TextKeys(const FieldReader& r, const char* key,
              std::vector<std::pair<vel::Text*, std::string>>& field) {
    if (!r.Has(key)) return;
    const vel::Json& j = r.json()[key];
    if (!j.is_object()) r.Fail(key, "expected {\"@path/to/Text\": \"textKey\"}");
    for (auto& item : j.items()) {
        const std::string path = item.key();
        const vel::Json& text = item.value();
        if (!text.is_string()) r.Fail(key, path + ": expected a text key");
        if (path.empty() || path[0] != '@') r.Fail(key, path + ": expected a path starting with @");
        const size_t index = field.size();
        field.emplace_back(nullptr, text.get<std::string>());
        vel::SceneReader& scene = r.scene();
        const std::string file = scene.file(), name = key;
        scene.Defer([&field, &scene, index, path, file, name] {
            vel::GameObject* g = scene.Resolve(path.substr(1));
            auto* t = g ? g->GetComponent<vel::Text>() : nullptr;
            if (!t) throw vel::DataError(file + ": " + name + "/" + path + ": no text there");
            field[index].first = t;
        });
    }
}

void RegisterShop() {
    using vel::ComponentTypes;
    ComponentTypes::Register<PageShopItems>(
        "PageShopItems",
        vel::Fields<PageShopItems>(&PageShopItems::textKey, "textKey", &PageShopItems::textCoin,
                                   "textCoin", &PageShopItems::panelBuyItem, "panelBuyItem",
                                   &PageShopItems::panelUpgrades, "panelUpgrades",
                                   &PageShopItems::posStart, "posStart", &PageShopItems::posMid,
                                   "posMid", &PageShopItems::posEnd, "posEnd",
                                   &PageShopItems::listCoin, "listCoin", &PageShopItems::popMinWard,
                                   "popMinWard", &PageShopItems::listSingleItems, "listSingleItems")
            .Then([](PageShopItems& c, const vel::FieldReader& r) {
                TextKeys(r, "labels", c.labels);
                TextKeys(r, "upgradeNotes", c.upgradeNotes);
            }));
    ComponentTypes::Register<ButtonBuyItem>(
        "ButtonBuyItem",
        vel::Fields<ButtonBuyItem>(&ButtonBuyItem::codeItem, "codeItem", &ButtonBuyItem::textCost,
                                   "textCost", &ButtonBuyItem::textNote, "textNote",
                                   &ButtonBuyItem::textCoin, "textCoin",
                                   &ButtonBuyItem::colorNotCoin, "colorNotCoin"));
    ComponentTypes::Register<BuyItemController>(
        "BuyItemController",
        vel::Fields<BuyItemController>(&BuyItemController::codeItem, "codeItem",
                                       &BuyItemController::textTotal, "textTotal"));
    ComponentTypes::Register<ButtonDownItem>(
        "ButtonDownItem",
        vel::Fields<ButtonDownItem>(
            &ButtonDownItem::listItems, "listItems", &ButtonDownItem::minHeightItem,
            "minHeightItem", &ButtonDownItem::maxHeightItem, "maxHeightItem",
            &ButtonDownItem::timeRun, "timeRun", &ButtonDownItem::statusOpen, "statusOpen",
            &ButtonDownItem::objParent, "objParent", &ButtonDownItem::myScrollrect, "myScrollrect",
            &ButtonDownItem::pointWorld, "pointWorld")
            .Then([](ButtonDownItem& c, const vel::FieldReader& r) {
                if (c.maxHeightItem < c.minHeightItem)
                    r.Fail("maxHeightItem", "expected at least minHeightItem");
                if (c.timeRun < 1) r.Fail("timeRun", "expected 1 or more physics steps");
            }));
    ComponentTypes::Register<UpgradesController>(
        "UpgradesController",
        vel::Fields<UpgradesController>(
            &UpgradesController::codeItem, "codeItem", &UpgradesController::progressBox,
            "progressBox", &UpgradesController::textCost, "textCost", &UpgradesController::textNote,
            "textNote", &UpgradesController::maxCost, "maxCost")
            .Then([](UpgradesController& c, const vel::FieldReader& r) {
                if (!UpgradesController::LevelOf(c.codeItem))
                    r.Fail("codeItem", "expected an upgrade code 0 to 5");
            }));
    ComponentTypes::Register<ButtonUpgradesItem>(
        "ButtonUpgradesItem",
        vel::Fields<ButtonUpgradesItem>(
            &ButtonUpgradesItem::codeItem, "codeItem", &ButtonUpgradesItem::progressBox,
            "progressBox", &ButtonUpgradesItem::textCost, "textCost", &ButtonUpgradesItem::textNote,
            "textNote", &ButtonUpgradesItem::textCoin, "textCoin", &ButtonUpgradesItem::colorError,
            "colorError")
            .Then([](ButtonUpgradesItem& c, const vel::FieldReader& r) {
                if (!UpgradesController::LevelOf(c.codeItem))
                    r.Fail("codeItem", "expected an upgrade code 0 to 5");
            }));
}

void RegisterHeroes() {
    using vel::ComponentTypes;
    ComponentTypes::Register<PageConstructHero>(
        "PageConstructHero",
        vel::Fields<PageConstructHero>(
            &PageConstructHero::textKey, "textKey", &PageConstructHero::textCoin, "textCoin",
            &PageConstructHero::panelBuyHero, "panelBuyHero", &PageConstructHero::panelBuySkis,
            "panelBuySkis", &PageConstructHero::textValueHero, "textValueHero",
            &PageConstructHero::textValueSkis, "textValueSkis", &PageConstructHero::contentHero,
            "contentHero", &PageConstructHero::contentSkis, "contentSkis",
            &PageConstructHero::itemTempHero, "itemTempHero", &PageConstructHero::itemTempSkis,
            "itemTempSkis", &PageConstructHero::pointShowHero, "pointShowHero",
            &PageConstructHero::pointShowSkis, "pointShowSkis",
            &PageConstructHero::pointShowThumHero, "pointShowThumHero",
            &PageConstructHero::pointShowThumSkis, "pointShowThumSkis",
            &PageConstructHero::scaleShowHero, "scaleShowHero", &PageConstructHero::scaleShowSkis,
            "scaleShowSkis", &PageConstructHero::scaleShowThumSkis, "scaleShowThumSkis",
            &PageConstructHero::colorError, "colorError", &PageConstructHero::textCharactersA,
            "textCharactersA", &PageConstructHero::textCharactersB, "textCharactersB",
            &PageConstructHero::textHoverboardA, "textHoverboardA",
            &PageConstructHero::textHoverboardB, "textHoverboardB",
            &PageConstructHero::studioCamera, "studioCamera", &PageConstructHero::spacingCardHero,
            "spacingCardHero", &PageConstructHero::stepScrollHero, "stepScrollHero",
            &PageConstructHero::spacingCardSkis, "spacingCardSkis",
            &PageConstructHero::scaleThumHero, "scaleThumHero", &PageConstructHero::scaleSelectHero,
            "scaleSelectHero", &PageConstructHero::unitThumb, "unitThumb",
            &PageConstructHero::depthThumb, "depthThumb", &PageConstructHero::offsetThumHero,
            "offsetThumHero", &PageConstructHero::offsetThumSkis, "offsetThumSkis",
            &PageConstructHero::rotationThumSkis, "rotationThumSkis")
            .Then([](PageConstructHero& c, const vel::FieldReader& r) {
                c.valueScrollSkis = r.Floats("valueScrollSkis");
                if (c.depthThumb <= 0.0f)
                    r.Fail("depthThumb", "expected a distance in front of the camera");
            }));
    ComponentTypes::Register<ChangeImageClick>(
        "ChangeImageClick",
        vel::Fields<ChangeImageClick>(&ChangeImageClick::codeObject, "codeObject",
                                      &ChangeImageClick::nameFunction, "nameFunction"));
    ComponentTypes::Register<RotateZModels>(
        "RotateZModels", vel::Fields<RotateZModels>(&RotateZModels::speedRotate, "speedRotate"));
}

void RegisterBox() {
    using vel::ComponentTypes;
    ComponentTypes::Register<PageOpenMysteryBox>(
        "PageOpenMysteryBox",
        vel::Fields<PageOpenMysteryBox>(
            &PageOpenMysteryBox::listItemBonus, "listItemBonus",
            &PageOpenMysteryBox::containItemBonus, "containItemBonus",
            &PageOpenMysteryBox::mysteryBox, "mysteryBox", &PageOpenMysteryBox::effectExplosion,
            "effectExplosion", &PageOpenMysteryBox::effectAura, "effectAura",
            &PageOpenMysteryBox::textKey, "textKey", &PageOpenMysteryBox::textCoin, "textCoin",
            &PageOpenMysteryBox::textBox, "textBox", &PageOpenMysteryBox::textStatus, "textStatus",
            &PageOpenMysteryBox::textTitleItem, "textTitleItem", &PageOpenMysteryBox::textNoteItem,
            "textNoteItem", &PageOpenMysteryBox::timeCreateItem, "timeCreateItem")
            .Then([](PageOpenMysteryBox& c, const vel::FieldReader& r) {
                if (c.timeCreateItem < 0.0f) r.Fail("timeCreateItem", "expected 0 or more seconds");
            }));
    ComponentTypes::Register<ItemBonusInformation>(
        "ItemBonusInformation",
        vel::Fields<ItemBonusInformation>(&ItemBonusInformation::codeItem, "codeItem",
                                          &ItemBonusInformation::indexInfo, "indexInfo",
                                          &ItemBonusInformation::valueItem, "valueItem")
            .Then([](ItemBonusInformation& c, const vel::FieldReader& r) {
                if (c.indexInfo < 0 || c.indexInfo > 4)
                    r.Fail("indexInfo", "expected a reward kind 0 to 4");
                if (c.valueItem.x > c.valueItem.y || c.valueItem.x < 0.0f)
                    r.Fail("valueItem", "expected [low, high] with 0 <= low <= high");
            }));
}

// The "texts" table of a page file, if it has one.
void ReadTexts(const std::filesystem::path& path) {
    std::ifstream in(path);
    const vel::Json j = vel::Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("texts")) return;
    const vel::Json& texts = j["texts"];
    if (!texts.is_object())
        throw vel::DataError(path.string() + ": texts: expected {\"key\": \"text\"}");
    std::map<std::string, std::string> table;
    for (auto& [key, text] : texts.items()) {
        if (!text.is_string())
            throw vel::DataError(path.string() + ": texts/" + key + ": expected a text");
        table[key] = text.get<std::string>();
    }
    PageTexts::Add(table);
}

}  // namespace

void RegisterProgressionComponents() {
    if (vel::ComponentTypes::Has("PageShopItems")) return;
    RegisterShop();
    RegisterHeroes();
    RegisterBox();
    vel::ComponentTypes::Register<ProgressionPages>(
        "ProgressionPages",
        vel::Fields<ProgressionPages>(&ProgressionPages::sortingOrder, "sortingOrder")
            .Then([](ProgressionPages& c, const vel::FieldReader& r) {
                if (r.Has("files")) c.files = r.Strings("files");
            }));
}

void ProgressionPages::Awake() {
    vel::GameObject* canvasObj = vel::GameObject::Create("EconomyCanvas", &transform());
    canvasObj->setLayer(gameObject().layer());
    canvasObj->AddComponent<vel::Canvas>()->sortingOrder = sortingOrder;
    PageMainGame* page = PageMainGame::instance();
    using Field = vel::GameObject* PageMainGame::*;
    struct Hand {
        const char* name;
        Field pageField;
        vel::GameObject*& modulesField;
    };
    const Hand hands[] = {
        {"ContainShopItem", &PageMainGame::containShopItem, Modules::containShopItem},
        {"ContainHeroConstruct", &PageMainGame::containHeroConstruct,
         Modules::containHeroConstruct},
        {"ContainOpenBox", &PageMainGame::containOpenBox, Modules::containOpenBox},
    };
    for (const std::string& file : files) {
        std::vector<vel::GameObject*> roots;
        try {
            ReadTexts(vel::DataDir() / file);
            roots = vel::SceneReader::Load(vel::DataDir() / file, &canvasObj->transform());
        } catch (const vel::DataError& e) {
            vel::log::Error("Economy", "page not loaded: {}", e.what());
            continue;
        }
        for (vel::GameObject* root : roots) {
            for (const Hand& h : hands) {
                if (root->name() != h.name) continue;
                if (page) page->*h.pageField = root;
                h.modulesField = root;
                root->SetActive(false);
            }
        }
    }
}

}  // namespace vel
