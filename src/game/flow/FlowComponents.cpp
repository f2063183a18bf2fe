// Scene-file readers of the run flow's components.
//
// PageMainGame: every page, panel, dialog and holder by its field name as an object
// reference ("containUIMenu": "@MenuCanvas/Menu"), every text by its field name
// ("textScorePlay": "@.../Score"), "languageLabels": ["@...", ...],
// "pointStartEnemyLeft", "pointStartEnemyRight", "pointShowHero" (3-vectors),
// "speedAniStart", "maxTime", "bindings": {"@path/to/Button": "ButtonShopClick", ...}
// (the operation each button runs), "guideTexts": {"playSwipeLeft": "Swipe left", ...},
// and model files under data/: "enemyLeft": "characters/chaser.json" (the chaser
// template), "heroModels" and "boardModels" (lists of files, used when no character
// list was handed over at start-up), "powerUpModels": "characters/powerups.json" (the
// shoes, magnet, rocket and cable the hero wears).
// ButtonItemBuy: "codeItem" ("headStart" or "scoreBooster").
// CrackGlass: "color", "impact" (the hit point as fractions of the rect), "rays", "rings",
// "width" (canvas units), "seed".
#include "game/flow/FlowComponents.hpp"

#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/CaptionIcons.hpp"
#include "game/flow/CrackGlass.hpp"
#include "game/flow/IconImage.hpp"
#include "game/flow/ItemPanelColumns.hpp"
#include "game/flow/NewBestBurst.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/PageShowcase.hpp"
#include "game/flow/UiSkin.hpp"
#include "game/runner/RunnerComponents.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

using vel::FieldReader;

// clang-format off
#define VELMORA_PAGE_OBJECTS(X)                                                                    \
    X(containMainGame) X(containHeroConstruct) X(containAchievement) X(containShopItem)            \
    X(containHighScore) X(containOpenBox) X(containUIMenu) X(containUIPlay) X(containMesItems)     \
    X(containButtonBuy) X(containEffectAddPoint) X(panelShowBuyItems) X(panelEffectAddPoint)       \
    X(panelHighScoreNow) X(panelViewEnemy) X(panelGameGuide) X(panelMissions) X(panelChallenge)    \
    X(panelBonus) X(panelCrackGlass) X(panelFakeCity) X(panelBGEffectBonus)                        \
    X(panelTextEffectBonus) X(panelTextEffectWinLose) X(parentResultOnline) X(parSpeedFly)         \
    X(buttonPause) X(freeCoin) X(mesSetting) X(mesPauseGame) X(mesSaveMeBox) X(mesNotEnoughKey)    \
    X(getSkisBox) X(getKeysBox) X(missionsBox) X(challengeBox) X(listLanguageBox)                  \
    X(mesCountTime) X(rateBox) X(shareFBBox) X(inviteFBBox) X(networkBox) X(roomBox)               \
    X(findOpponentsBox) X(bonusFirstBox) X(resultOnlineBox) X(parentSkis) X(parentKey)
// clang-format on

// The run's particle effects, played where the runner is.
#define VELMORA_PAGE_EFFECTS(X) X(parReborn) X(parSkisCollider)

// clang-format off
#define VELMORA_PAGE_TEXTS(X)                                                                      \
    X(textTotalSkis) X(textTotalKeys) X(textSkis) X(textKey) X(textCoinPlay) X(textScorePlay)      \
    X(textXPointPlay) X(textHighScore) X(textTotalCoin) X(textBestScore) X(textNeedKeys)           \
    X(textTotalKeySave)
// clang-format on

// Templates from a data file; the file must hold exactly one object.
std::unique_ptr<vel::GameObject> OneTemplate(const FieldReader& r, const char* key,
                                             const std::string& file) {
    std::vector<std::unique_ptr<vel::GameObject>> list;
    try {
        list = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
    } catch (const vel::DataError& e) {
        r.Fail(key, file + " not usable:\n" + e.what());
    }
    // The move below relies on Fail not coming back, because an empty list has no front element to
    // take. The caller becomes the owner of the object.
    if (list.size() != 1) r.Fail(key, file + ": expected exactly one object");
    return std::move(list.front());
}

// Character or board models for the whole process, when the loading scene handed none
// over.
vel::Field<PageMainGame> Models(const char* key, SharedList<vel::GameObject*>& list) {
    // The returned field keeps a reference to the list, so the list has to outlive the field
    // table; both callers below pass lists held by Modules.
    return vel::Custom<PageMainGame>(key, [key, &list](PageMainGame&, const FieldReader& r) {
        // One store serves hero and board models alike, since both fields come from this one
        // lambda. It owns the objects for the whole process while the shared lists hold bare
        // pointers. Each object sits behind its own unique_ptr, so growth of the vector does not
        // move it.
        static std::vector<std::unique_ptr<vel::GameObject>> keep;
        // A list that already has entries wins over the file, which also keeps a second page read
        // from adding the same models again.
        if (!r.Has(key) || !list->empty()) return;
        for (const std::string& file : r.Strings(key)) {
            keep.push_back(OneTemplate(r, key, file));
            list->push_back(keep.back().get());
        }
    });
}

void ReadLanguageLabels(PageMainGame& c, const FieldReader& r) {
    r.Objects("languageLabels", [&c](std::vector<vel::GameObject*> list) {
        // The file's list replaces the old one. Null objects and objects without a Text are left
        // out, so languageLabels holds no null but may be shorter than the list in the file.
        c.languageLabels.clear();
        for (vel::GameObject* g : list)
            if (auto* t = g ? g->GetComponent<vel::Text>() : nullptr) c.languageLabels.push_back(t);
    });
}

// Works in two stages: each entry is checked and stored at once with a null control, and its path
// is looked up in a deferred step, which lets it name an object the scene has not built yet.
void ReadBindings(PageMainGame& c, const FieldReader& r) {
    if (!r.Has("bindings")) return;
    const vel::Json& b = r.json()["bindings"];
    if (!b.is_object()) r.Fail("bindings", "expected {\"@path/to/Button\": \"Operation\"}");
    for (auto& [path, call] : b.items()) {
        if (!call.is_string()) r.Fail("bindings", path + ": expected an operation name");
        const std::string op = call.get<std::string>();
        // These two names are accepted without asking the page. Any other operation must be
        // registered with it, so a misspelt name fails at load and not at the click.
        if (op != "ClickPlayGame" && op != "ResetGame" && !c.HasCall(op))
            r.Fail("bindings", path + ": the page has no operation \"" + op + "\"");
        if (path.empty() || path[0] != '@')
            r.Fail("bindings", path + ": expected an object path starting with @");
        // The position is kept instead of a pointer because later entries can make the vector
        // reallocate. With two buttons on a page that had none, the deferred steps fill entries 0
        // and 1; reordering the entries before then would pair controls with the wrong operations.
        const size_t index = c.bindings.size();
        c.bindings.push_back({nullptr, op});
        // The file name is copied for an error message that may be built after this function has
        // returned. The page and the scene reader are captured by reference, so both must still
        // exist when the deferred step runs.
        const std::string file = r.scene().file();
        vel::SceneReader& scene = r.scene();
        // clang 14 cannot capture a structured binding: the lambda keeps a copy.
        scene.Defer([&c, &scene, index, path = std::string(path), file] {
            // Drops the leading @, so "@MenuCanvas/Menu" is looked up as "MenuCanvas/Menu".
            vel::GameObject* g = scene.Resolve(path.substr(1));
            if (!g) throw vel::DataError(file + ": bindings/" + path + ": no such object");
            c.bindings[index].control = g;
        });
    }
}

void ReadGuideTexts(PageMainGame&, const FieldReader& r) {
    if (!r.Has("guideTexts")) return;
    const vel::Json& g = r.json()["guideTexts"];
    if (!g.is_object()) r.Fail("guideTexts", "expected {\"playSwipeLeft\": \"Swipe left\"}");
    // Collected first and handed over in one go, so a wrong entry stops the read before
    // SetGuideTexts has seen any of them.
    std::vector<std::pair<std::string, std::string>> texts;
    for (auto& [key, text] : g.items()) {
        if (!text.is_string()) r.Fail("guideTexts", key + ": expected a text");
        texts.emplace_back(key, text.get<std::string>());
    }
    SetGuideTexts(std::move(texts));
}

void ReadEnemyLeft(PageMainGame& c, const FieldReader& r) {
    if (!r.Has("enemyLeft")) return;
    // The shared list owns the template and is made on first need; enemyLeft is a plain pointer
    // into it and is valid only as long as the list keeps the object.
    if (!c.templates) c.templates = std::make_shared<PageMainGame::Templates>();
    c.templates->push_back(OneTemplate(r, "enemyLeft", r.String("enemyLeft")));
    c.enemyLeft = c.templates->back().get();
}

void ReadPowerUpModels(PageMainGame&, const FieldReader& r) {
    if (!r.Has("powerUpModels")) return;
    std::string error;
    if (!LoadPowerUpModels(r.String("powerUpModels"), &error)) r.Fail("powerUpModels", error);
}

// Each name in the lists above turns into a comma, a member pointer and the name as text:
// X(buttonPause) gives , &PageMainGame::buttonPause, "buttonPause". The leading comma is why an
// ordinary field stands before the lists. A name added there needs a member of PageMainGame
// spelled the same.
const vel::Fields<PageMainGame>& PageFields() {
#define VELMORA_FIELD(name) , &PageMainGame::name, #name
    // Built on the first call and kept, so the returned reference stays good.
    static const vel::Fields<PageMainGame> fields(
        &PageMainGame::pointStartEnemyLeft,
        "pointStartEnemyLeft" VELMORA_PAGE_OBJECTS(VELMORA_FIELD)
            VELMORA_PAGE_EFFECTS(VELMORA_FIELD) VELMORA_PAGE_TEXTS(VELMORA_FIELD),
        vel::Custom<PageMainGame>("languageLabels", ReadLanguageLabels),
        &PageMainGame::pointStartEnemyRight, "pointStartEnemyRight", &PageMainGame::pointShowHero,
        "pointShowHero",
        vel::Checked<PageMainGame>(
            &PageMainGame::speedAniStart, "speedAniStart", [](float v) { return v > 0.0f; },
            "expected a speed above 0"),
        vel::Checked<PageMainGame>(
            &PageMainGame::maxTime, "maxTime", [](int v) { return v >= 0; },
            "expected 0 or more polls"),
        vel::Custom<PageMainGame>("bindings", ReadBindings),
        vel::Custom<PageMainGame>("guideTexts", ReadGuideTexts),
        vel::Custom<PageMainGame>("enemyLeft", ReadEnemyLeft),
        Models("heroModels", Modules::listHeroUse), Models("boardModels", Modules::listSkisUse),
        vel::Custom<PageMainGame>("powerUpModels", ReadPowerUpModels));
#undef VELMORA_FIELD
    return fields;
}

}  // namespace

void RegisterFlowComponents() {
    // PageMainGame is registered first and marks the whole set as done, so a second call returns
    // before registering anything. Registering that type elsewhere beforehand would skip all the
    // others here.
    if (vel::ComponentTypes::Has("PageMainGame")) return;
    vel::ComponentTypes::Register<PageMainGame>("PageMainGame", PageFields());
    RegisterOverComponents();
    RegisterItemPanelColumns();
    RegisterIconImage();
    UiSkin::Install();
    RegisterNewBestBurst();
    RegisterPageShowcase();
    RegisterCaptionIcons();
    vel::ComponentTypes::Register<CrackGlass>(
        "CrackGlass",
        vel::Fields<CrackGlass>(
            &CrackGlass::color, "color",
            vel::Custom<CrackGlass>("raycastTarget",
                                    [](CrackGlass& c, const FieldReader& r) {
                                        // A missing key sets false here whatever the component
                                        // held before, unlike the seed below, which falls back to
                                        // its present value.
                                        c.raycastTarget = r.Bool("raycastTarget", false);
                                    }),
            &CrackGlass::impact, "impact",
            vel::Checked<CrackGlass>(
                &CrackGlass::rays, "rays", [](int v) { return v >= 1; }, "expected at least 1"),
            &CrackGlass::rings, "rings", &CrackGlass::width, "width",
            vel::Custom<CrackGlass>("seed",
                                    [](CrackGlass& c, const FieldReader& r) {
                                        // The seed passes through a signed number: -1 in the file
                                        // becomes 4294967295, and a missing key gives the old seed
                                        // back unchanged.
                                        c.seed = static_cast<uint32_t>(
                                            r.Int("seed", static_cast<int>(c.seed)));
                                    }),
            vel::Checked<CrackGlass>(
                &CrackGlass::borderWidth, "borderWidth", [](float v) { return v > 0.0f; },
                "expected a width above 0"),
            // One pulse must last at least a third of a second: no faster flashing.
            vel::Checked<CrackGlass>(
                &CrackGlass::pulseTime, "pulseTime", [](float v) { return v >= 1.0f / 3.0f; },
                "expected 0.34 s or more")));
    RegisterSettingComponents();
    vel::ComponentTypes::Register<ButtonItemBuy>(
        "ButtonItemBuy", vel::Fields<ButtonItemBuy>(&ButtonItemBuy::codeItem, "codeItem")
                             .Then([](ButtonItemBuy& c, const vel::FieldReader& r) {
                                 // Checked once codeItem has been read. An empty code passes, so a
                                 // button may leave the key out; other text has to match one of
                                 // the two exactly, capitals included.
                                 if (!c.codeItem.empty() && c.codeItem != "headStart" &&
                                     c.codeItem != "scoreBooster")
                                     r.Fail("codeItem",
                                            "expected \"headStart\" or \"scoreBooster\"");
                             }));
}

}  // namespace vel
