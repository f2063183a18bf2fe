// ServicesPages: layout in, references out; and the folder's component types.
#include "game/services/ServicesPages.hpp"

#include "game/flow/LayoutFile.hpp"
#include "game/flow/ButtonCall.hpp"
#include "game/flow/MessageFreeCoin.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/services/AdManagerMain.hpp"
#include "game/services/AdPage.hpp"
#include "game/services/CallNotifications.hpp"
#include "game/services/CooldownKey.hpp"
#include "game/services/MessageShareFB.hpp"
#include "game/services/RewardedVideoAdScene.hpp"
#include "game/services/backupads.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

namespace {

using vel::FieldReader;

void ReadCooldown(CooldownBox& c, const FieldReader& r) {
    c.secondsCooldown = r.Int("secondsCooldown", c.secondsCooldown);
    if (c.secondsCooldown < 1) r.Fail("secondsCooldown", "expected 1 or more seconds");
    r.Component("runProgress", c.runProgress);
    r.Component("textNumMenu", c.textNumMenu);
    r.Object("messageBox", [&c](vel::GameObject* g) { c.messageBox = g; });
    r.Component("textTitle", c.textTitle);
    r.Component("textInfo", c.textInfo);
    r.Component("textStatus", c.textStatus);
}

void SetCaption(vel::GameObject* box, const char* child, const AllLanguages::Texts& key) {
    if (!box) return;
    vel::GameObject* g = box->FindChild(child);
    if (g) {
        if (vel::GameObject* c = g->FindChild("Caption")) g = c;
    }
    if (auto* t = g ? g->GetComponent<vel::Text>() : nullptr) t->text = AllLanguages::Get(key);
}

}  // namespace

void RegisterServicesComponents() {
    using vel::ComponentTypes;
    ComponentTypes::Register<ServicesPages>(
        "ServicesPages", [](ServicesPages& c, const FieldReader& r) {
            c.file = r.String("file", c.file);
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        });
    ComponentTypes::Register<AdManagerMain>("AdManagerMain", nullptr);
    ComponentTypes::Register<RewardedVideoAdScene>("RewardedVideoAdScene", nullptr);
    ComponentTypes::Register<InterstitialAdScene>("InterstitialAdScene", nullptr);
    ComponentTypes::Register<backupads>("backupads", nullptr);
    ComponentTypes::Register<CooldownKey>(
        "CooldownKey", [](CooldownKey& c, const FieldReader& r) { ReadCooldown(c, r); });
    ComponentTypes::Register<CooldownSkis>(
        "CooldownSkis", [](CooldownSkis& c, const FieldReader& r) { ReadCooldown(c, r); });
    ComponentTypes::Register<MessageShareFB>("MessageShareFB",
                                             [](MessageShareFB& c, const FieldReader& r) {
                                                 r.Component("textTitle", c.textTitle);
                                                 r.Component("textNote", c.textNote);
                                                 r.Component("textButton", c.textButton);
                                             });
    ComponentTypes::Register<AdPage>("AdPage", [](AdPage& c, const FieldReader& r) {
        r.Component("picture", c.picture);
        r.Component("textCaption", c.textCaption);
        r.Component("textCountdown", c.textCountdown);
        r.Component("textAdvert", c.textAdvert);
        r.Object("buttonClose", [&c](vel::GameObject* g) { c.buttonClose = g; });
        c.secondsBeforeClose = r.Float("secondsBeforeClose", c.secondsBeforeClose);
    });
    ComponentTypes::Register<CallNotifications>(
        "CallNotifications", [](CallNotifications& c, const FieldReader& r) {
            c.minDate = r.Int("minDate", c.minDate);
            if (c.minDate < 1 || c.minDate > 7) r.Fail("minDate", "expected 1 to 7 days");
            c.loopRemind = r.Bool("loopRemind", c.loopRemind);
            if (!r.Has("dayOfWeek")) return;
            const vel::Json& days = r.json()["dayOfWeek"];
            if (!days.is_array() || days.size() != 7)
                r.Fail("dayOfWeek", "expected seven days, Monday first");
            c.dayOfWeek.clear();
            for (const vel::Json& d : days) {
                if (!d.is_object() || !d.value("time", vel::Json()).is_string())
                    r.Fail("dayOfWeek", "each day needs a \"time\" text");
                c.dayOfWeek.push_back({d.value("dayName", std::string()),
                                       d.value("alowRemind", true), d["time"].get<std::string>()});
            }
        });
}

void ServicesPages::Awake() {
    vel::GameObject* root =
        LoadLayoutOnCanvas(gameObject(), "ServicesCanvas", file, sortingOrder, "Services", "ads and share pages");
    if (!root) return;
    PageMainGame* page = PageMainGame::instance();
    auto take = [&](const char* name) -> vel::GameObject* {
        vel::GameObject* g = root->FindChild(name);
        if (g) g->SetActive(false);
        return g;
    };
    vel::GameObject* keys = take("GetKeysBox");
    vel::GameObject* skis = take("GetSkisBox");
    vel::GameObject* share = take("ShareBox");
    vel::GameObject* freeCoin = take("FreeCoinBox");
    vel::GameObject* adPage = take("AdPage");
    if (adPage) AdPage::SetInstance(adPage->GetComponent<AdPage>());
    SetCaption(keys, "ButtonViewAds", AllLanguages::menuWatchVideo);
    SetCaption(skis, "ButtonViewAds", AllLanguages::menuWatchVideo);
    SetCaption(freeCoin, "ButtonViewAds", AllLanguages::menuWatchVideo);
    SetCaption(freeCoin, "TextTitle", AllLanguages::menuFreeCoins);
    SetCaption(freeCoin, "TextInfo", AllLanguages::menuNoteFreeCoins);
    if (!page) return;
    page->getKeysBox = keys;
    page->getSkisBox = skis;
    page->shareFBBox = share;
    page->freeCoin = freeCoin;
    if (keys)
        if (auto* c = keys->GetComponent<CooldownKey>()) c->textNumMenu = page->textKey;
    if (skis)
        if (auto* c = skis->GetComponent<CooldownSkis>()) c->textNumMenu = page->textSkis;
    if (freeCoin)
        if (auto* c = freeCoin->GetComponent<MessageFreeCoin>())
            c->pageMainGame = &page->gameObject();
    // The popup's button sits in the menu, beside the other menu buttons.
    if (vel::GameObject* button = root->FindChild("ButtonFreeCoin")) {
        if (page->containUIMenu)
            button->transform().SetParent(&page->containUIMenu->transform(), false);
        if (auto* call = button->GetComponent<ButtonCall>()) call->target = &page->gameObject();
    }
}

}  // namespace vel
