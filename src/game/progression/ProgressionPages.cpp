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
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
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

// Turns the economy pages' data files into live objects. RegisterProgressionComponents ties each
// component name to a reader that fills its fields and rejects bad values; it has to run before a
// file using those names is loaded. ProgressionPages::Awake then goes through its file list, adds
// each file's captions to PageTexts, builds its objects under one canvas and hands the known page
// roots to PageMainGame and Modules. References are given as paths, so the small helpers here pass
// setters that store the object once it is found.
void Obj(const FieldReader& r, const char* key, vel::GameObject*& field) {
    r.Object(key, [&field](vel::GameObject* g) { field = g; });
}

// The setter keeps a reference to the field, so the component must stay where it is until the
// reader delivers the list. The list is moved in and replaces the old contents.
void List(const FieldReader& r, const char* key, std::vector<vel::GameObject*>& field) {
    r.Objects(key, [&field](std::vector<vel::GameObject*> list) { field = std::move(list); });
}

// {"@path/to/Text": "textKey", ...} into (text, key) pairs, resolved once the file is read.
void TextKeys(const FieldReader& r, const char* key,
              std::vector<std::pair<vel::Text*, std::string>>& field) {
    // The table is optional; without it the field keeps what it had.
    if (!r.Has(key)) return;
    const vel::Json& j = r.json()[key];
    if (!j.is_object()) r.Fail(key, "expected {\"@path/to/Text\": \"textKey\"}");
    for (auto& item : j.items()) {
        const std::string path = item.key();
        const vel::Json& text = item.value();
        if (!text.is_string()) r.Fail(key, path + ": expected a text key");
        if (path.empty() || path[0] != '@') r.Fail(key, path + ": expected a path starting with @");
        // The slot is remembered by index because later entries can make the vector reallocate,
        // which would break a pointer or reference to this pair.
        const size_t index = field.size();
        // The pair is added at once with an empty text pointer, which keeps the order of the
        // entries and leaves only the pointer to fill in.
        field.emplace_back(nullptr, text.get<std::string>());
        vel::SceneReader& scene = r.scene();
        const std::string file = scene.file(), name = key;
        // The target may be created later in the same file, so the lookup waits. Strings are
        // captured by value because the loop's own variables are gone by then; the field and the
        // scene are captured by reference and must outlive the wait.
        scene.Defer([&field, &scene, index, path, file, name] {
            // The leading @ only marks a reference and is cut off: "@Panel/Title" is looked up as
            // "Panel/Title".
            vel::GameObject* g = scene.Resolve(path.substr(1));
            auto* t = g ? g->GetComponent<vel::Text>() : nullptr;
            // An object without a Text counts as missing too. The message names file, table and
            // path, as in "shop.json: labels/@Panel/Title: no text there".
            if (!t) throw vel::DataError(file + ": " + name + "/" + path + ": no text there");
            field[index].first = t;
        });
    }
}

void RegisterShop() {
    using vel::ComponentTypes;
    // The names in quotes are the keys used in the page files, so renaming one here means changing
    // those files as well.
    ComponentTypes::Register<PageShopItems>("PageShopItems",
                                            [](PageShopItems& c, const FieldReader& r) {
                                                r.Component("textKey", c.textKey);
                                                r.Component("textCoin", c.textCoin);
                                                Obj(r, "panelBuyItem", c.panelBuyItem);
                                                Obj(r, "panelUpgrades", c.panelUpgrades);
                                                Obj(r, "posStart", c.posStart);
                                                Obj(r, "posMid", c.posMid);
                                                Obj(r, "posEnd", c.posEnd);
                                                List(r, "listCoin", c.listCoin);
                                                Obj(r, "popMinWard", c.popMinWard);
                                                TextKeys(r, "labels", c.labels);
                                                TextKeys(r, "upgradeNotes", c.upgradeNotes);
                                                List(r, "listSingleItems", c.listSingleItems);
                                            });
    ComponentTypes::Register<ButtonBuyItem>(
        "ButtonBuyItem", [](ButtonBuyItem& c, const FieldReader& r) {
            // The field's current value is passed as the fallback, so a key left out of the file
            // keeps the default set in the class. The other number, colour, flag and text fields
            // follow the same pattern.
            c.codeItem = r.Int("codeItem", c.codeItem);
            r.Component("textCost", c.textCost);
            r.Component("textNote", c.textNote);
            r.Component("textCoin", c.textCoin);
            c.colorNotCoin = r.Color("colorNotCoin", c.colorNotCoin);
        });
    ComponentTypes::Register<BuyItemController>("BuyItemController",
                                                [](BuyItemController& c, const FieldReader& r) {
                                                    c.codeItem = r.Int("codeItem", c.codeItem);
                                                    r.Component("textTotal", c.textTotal);
                                                });
    ComponentTypes::Register<ButtonDownItem>(
        "ButtonDownItem", [](ButtonDownItem& c, const FieldReader& r) {
            Obj(r, "listItems", c.listItems);
            c.minHeightItem = r.Float("minHeightItem", c.minHeightItem);
            c.maxHeightItem = r.Float("maxHeightItem", c.maxHeightItem);
            // Checked once both heights are known, whichever of them the file gave. Equal heights
            // pass; 100 with 80 fails.
            if (c.maxHeightItem < c.minHeightItem)
                r.Fail("maxHeightItem", "expected at least minHeightItem");
            c.timeRun = r.Int("timeRun", c.timeRun);
            // The time is a count of physics steps, not seconds, so one step is the shortest run
            // accepted.
            if (c.timeRun < 1) r.Fail("timeRun", "expected 1 or more physics steps");
            c.statusOpen = r.Bool("statusOpen", c.statusOpen);
            Obj(r, "objParent", c.objParent);
            r.Component("myScrollrect", c.myScrollrect);
            c.pointWorld = r.Float("pointWorld", c.pointWorld);
        });
    ComponentTypes::Register<UpgradesController>(
        "UpgradesController", [](UpgradesController& c, const FieldReader& r) {
            c.codeItem = r.Int("codeItem", c.codeItem);
            // LevelOf itself decides which codes exist, so no range is repeated here, but the
            // wording of the message has to follow if codes are added. A code left at its default
            // is tested too.
            if (!UpgradesController::LevelOf(c.codeItem))
                r.Fail("codeItem", "expected an upgrade code 0 to 5");
            r.Component("progressBox", c.progressBox);
            r.Component("textCost", c.textCost);
            r.Component("textNote", c.textNote);
            c.maxCost = r.Float("maxCost", c.maxCost);
        });
    ComponentTypes::Register<ButtonUpgradesItem>(
        "ButtonUpgradesItem", [](ButtonUpgradesItem& c, const FieldReader& r) {
            c.codeItem = r.Int("codeItem", c.codeItem);
            if (!UpgradesController::LevelOf(c.codeItem))
                r.Fail("codeItem", "expected an upgrade code 0 to 5");
            // Here progressBox is stored as an object, while UpgradesController asks for a
            // component at the path of the same name.
            Obj(r, "progressBox", c.progressBox);
            r.Component("textCost", c.textCost);
            r.Component("textNote", c.textNote);
            r.Component("textCoin", c.textCoin);
            c.colorError = r.Color("colorError", c.colorError);
        });
}

void RegisterHeroes() {
    using vel::ComponentTypes;
    ComponentTypes::Register<PageConstructHero>(
        "PageConstructHero", [](PageConstructHero& c, const FieldReader& r) {
            r.Component("textKey", c.textKey);
            r.Component("textCoin", c.textCoin);
            Obj(r, "panelBuyHero", c.panelBuyHero);
            Obj(r, "panelBuySkis", c.panelBuySkis);
            r.Component("textValueHero", c.textValueHero);
            r.Component("textValueSkis", c.textValueSkis);
            Obj(r, "contentHero", c.contentHero);
            Obj(r, "contentSkis", c.contentSkis);
            Obj(r, "itemTempHero", c.itemTempHero);
            Obj(r, "itemTempSkis", c.itemTempSkis);
            c.pointShowHero = r.Vec3("pointShowHero", c.pointShowHero);
            c.pointShowSkis = r.Vec3("pointShowSkis", c.pointShowSkis);
            c.pointShowThumHero = r.Vec3("pointShowThumHero", c.pointShowThumHero);
            c.pointShowThumSkis = r.Vec3("pointShowThumSkis", c.pointShowThumSkis);
            c.scaleShowHero = r.Vec3("scaleShowHero", c.scaleShowHero);
            c.scaleShowSkis = r.Vec3("scaleShowSkis", c.scaleShowSkis);
            c.scaleShowThumSkis = r.Vec3("scaleShowThumSkis", c.scaleShowThumSkis);
            c.colorError = r.Color("colorError", c.colorError);
            // No fallback is passed, unlike the fields around it, so this list is replaced by
            // whatever the reader returns.
            c.valueScrollSkis = r.Floats("valueScrollSkis");
            r.Component("textCharactersA", c.textCharactersA);
            r.Component("textCharactersB", c.textCharactersB);
            r.Component("textHoverboardA", c.textHoverboardA);
            r.Component("textHoverboardB", c.textHoverboardB);
            r.Component("studioCamera", c.studioCamera);
            c.spacingCardHero = r.Float("spacingCardHero", c.spacingCardHero);
            c.stepScrollHero = r.Float("stepScrollHero", c.stepScrollHero);
            c.spacingCardSkis = r.Float("spacingCardSkis", c.spacingCardSkis);
            c.scaleThumHero = r.Float("scaleThumHero", c.scaleThumHero);
            c.scaleSelectHero = r.Float("scaleSelectHero", c.scaleSelectHero);
            c.unitThumb = r.Float("unitThumb", c.unitThumb);
            c.depthThumb = r.Float("depthThumb", c.depthThumb);
            // Zero is refused along with negative values, since the thumbnails have to lie in
            // front of the camera.
            if (c.depthThumb <= 0.0f)
                r.Fail("depthThumb", "expected a distance in front of the camera");
            c.offsetThumHero = r.Vec3("offsetThumHero", c.offsetThumHero);
            c.offsetThumSkis = r.Vec3("offsetThumSkis", c.offsetThumSkis);
            c.rotationThumSkis = r.Vec3("rotationThumSkis", c.rotationThumSkis);
        });
    ComponentTypes::Register<ChangeImageClick>(
        "ChangeImageClick", [](ChangeImageClick& c, const FieldReader& r) {
            // Both are taken as plain text and not checked here, so a misspelled name passes the
            // reading.
            c.codeObject = r.String("codeObject", c.codeObject);
            c.nameFunction = r.String("nameFunction", c.nameFunction);
        });
    ComponentTypes::Register<RotateZModels>(
        "RotateZModels", [](RotateZModels& c, const FieldReader& r) {
            c.speedRotate = r.Float("speedRotate", c.speedRotate);
        });
}

void RegisterBox() {
    using vel::ComponentTypes;
    ComponentTypes::Register<PageOpenMysteryBox>(
        "PageOpenMysteryBox", [](PageOpenMysteryBox& c, const FieldReader& r) {
            // Order matters: PageOpenMysteryBox picks a tile by the number of the reward kind, so
            // the first entry is kind 0 and the fifth kind 4.
            List(r, "listItemBonus", c.listItemBonus);
            Obj(r, "containItemBonus", c.containItemBonus);
            Obj(r, "mysteryBox", c.mysteryBox);
            Obj(r, "effectExplosion", c.effectExplosion);
            Obj(r, "effectAura", c.effectAura);
            r.Component("textKey", c.textKey);
            r.Component("textCoin", c.textCoin);
            r.Component("textBox", c.textBox);
            r.Component("textStatus", c.textStatus);
            r.Component("textTitleItem", c.textTitleItem);
            r.Component("textNoteItem", c.textNoteItem);
            c.timeCreateItem = r.Float("timeCreateItem", c.timeCreateItem);
            // This is the delay the page gives to Invoke before the reward appears; zero is
            // allowed.
            if (c.timeCreateItem < 0.0f) r.Fail("timeCreateItem", "expected 0 or more seconds");
        });
    ComponentTypes::Register<ItemBonusInformation>(
        "ItemBonusInformation", [](ItemBonusInformation& c, const FieldReader& r) {
            c.codeItem = r.Int("codeItem", c.codeItem);
            c.indexInfo = r.Int("indexInfo", c.indexInfo);
            // The number becomes the ending of two text keys on the box page, so it has to stay
            // within the kinds that have captions.
            if (c.indexInfo < 0 || c.indexInfo > 4)
                r.Fail("indexInfo", "expected a reward kind 0 to 4");
            c.valueItem = r.Vec2("valueItem", c.valueItem);
            // Both bounds are inclusive of equality: [5, 5] gives a fixed amount and [0, 3] is
            // valid, while [4, 2] and [-1, 3] are refused. Testing the low end against zero covers
            // the high end too.
            if (c.valueItem.x > c.valueItem.y || c.valueItem.x < 0.0f)
                r.Fail("valueItem", "expected [low, high] with 0 <= low <= high");
        });
}

// The "texts" table of a page file, if it has one.
void ReadTexts(const std::filesystem::path& path) {
    std::ifstream in(path);
    // With exceptions turned off, a file that is absent or malformed yields a discarded value
    // instead of throwing. The function then returns quietly, and Awake passes the same path to
    // SceneReader::Load next.
    const vel::Json j = vel::Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("texts")) return;
    const vel::Json& texts = j["texts"];
    if (!texts.is_object())
        throw vel::DataError(path.string() + ": texts: expected {\"key\": \"text\"}");
    // The texts are gathered first and added only when all have passed. If one of three is a
    // number, the throw comes before Add and none of the file's captions get in.
    std::map<std::string, std::string> table;
    for (auto& [key, text] : texts.items()) {
        if (!text.is_string())
            throw vel::DataError(path.string() + ": texts/" + key + ": expected a text");
        table[key] = text.get<std::string>();
    }
    // Add replaces existing keys, so when two files give the same key the one later in the list
    // wins.
    PageTexts::Add(table);
}

}  // namespace

void RegisterProgressionComponents() {
    // One name stands for the whole set, which works because all the readers are registered
    // together in this function. A repeated call does nothing.
    if (vel::ComponentTypes::Has("PageShopItems")) return;
    RegisterShop();
    RegisterHeroes();
    RegisterBox();
    vel::ComponentTypes::Register<ProgressionPages>(
        "ProgressionPages", [](ProgressionPages& c, const FieldReader& r) {
            // A list in the file replaces the default list as a whole; nothing is merged.
            if (r.Has("files")) c.files = r.Strings("files");
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        });
}

void ProgressionPages::Awake() {
    // All pages share this one canvas, a child of this object, on the same layer and with the
    // sorting order from the scene file.
    vel::GameObject* canvasObj = vel::GameObject::Create("EconomyCanvas", &transform());
    canvasObj->setLayer(gameObject().layer());
    canvasObj->AddComponent<vel::Canvas>()->sortingOrder = sortingOrder;
    // There may be no main page yet. The roots are then recorded in Modules only.
    PageMainGame* page = PageMainGame::instance();
    using Field = vel::GameObject* PageMainGame::*;
    // Links a root's name to the two places that keep it: a member of PageMainGame, chosen by
    // member pointer, and a variable in Modules. The latter is a reference, so assigning through
    // it changes Modules itself even though the table is const.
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
        // Each file has its own try, so a page that fails is logged and skipped while the rest
        // still load.
        try {
            // The captions go in before the objects are built. If the load below then fails, they
            // stay in PageTexts.
            ReadTexts(vel::DataDir() / file);
            roots = vel::SceneReader::Load(vel::DataDir() / file, &canvasObj->transform());
        } catch (const vel::DataError& e) {
            vel::log::Error("Economy", "page not loaded: {}", e.what());
            continue;
        }
        for (vel::GameObject* root : roots) {
            for (const Hand& h : hands) {
                // The match is by exact name. Roots with other names stay under the canvas,
                // neither recorded nor hidden.
                if (root->name() != h.name) continue;
                if (page) page->*h.pageField = root;
                h.modulesField = root;
                // Pages start hidden and appear when a button shows their container through the
                // pointers just set.
                root->SetActive(false);
            }
        }
    }
}

}  // namespace vel
