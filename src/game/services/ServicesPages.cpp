// ServicesPages: layout in, references out; and the folder's component types.
#include "game/services/ServicesPages.hpp"

#include "game/flow/ButtonCall.hpp"
#include "game/flow/LayoutFile.hpp"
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
#include "platform/core/ComponentFields.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

namespace {

using vel::FieldReader;

// Registers the folder's component types with the fields a scene file may set, and builds the
// service pages when ServicesPages wakes. Awake loads the layout, hides each box, writes the
// captions that need no opening code, and hands the boxes to the main page, whose texts and
// objects are wired back into them. Missing boxes and a missing main page are tolerated along the
// way.
const vel::Fields<CooldownBox>& CooldownFields() {
    // Built on the first call and shared by the key and hoverboard registrations. The lower bound
    // fits UpdateTime, which divides by this number.
    static const vel::Fields<CooldownBox> fields(
        vel::Checked<CooldownBox>(
            &CooldownBox::secondsCooldown, "secondsCooldown", [](int v) { return v >= 1; },
            "expected 1 or more seconds"),
        &CooldownBox::runProgress, "runProgress", &CooldownBox::textNumMenu, "textNumMenu",
        &CooldownBox::messageBox, "messageBox", &CooldownBox::textTitle, "textTitle",
        &CooldownBox::textInfo, "textInfo", &CooldownBox::textStatus, "textStatus");
    return fields;
}

void SetCaption(vel::GameObject* box, const char* child, const AllLanguages::Texts& key) {
    // The callers pass on whatever the layout lookup gave them, so a missing box arrives here as
    // null.
    if (!box) return;
    vel::GameObject* g = box->FindChild(child);
    if (g) {
        // A child with its own "Caption" gets the text there, otherwise it takes the text itself,
        // so one call serves buttons and plain texts.
        if (vel::GameObject* c = g->FindChild("Caption")) g = c;
    }
    if (auto* t = g ? g->GetComponent<vel::Text>() : nullptr) t->text = AllLanguages::Get(key);
}

}  // namespace

void RegisterServicesComponents() {
    using vel::ComponentTypes;
    ComponentTypes::Register<ServicesPages>(
        "ServicesPages", vel::Fields<ServicesPages>(&ServicesPages::file, "file",
                                                    &ServicesPages::sortingOrder, "sortingOrder"));
    // The types registered with nullptr have no field list.
    ComponentTypes::Register<AdManagerMain>("AdManagerMain", nullptr);
    ComponentTypes::Register<RewardedVideoAdScene>("RewardedVideoAdScene", nullptr);
    ComponentTypes::Register<InterstitialAdScene>("InterstitialAdScene", nullptr);
    ComponentTypes::Register<backupads>("backupads", nullptr);
    // The list is written for the base class, so it is wrapped once for each concrete type.
    ComponentTypes::Register<CooldownKey>("CooldownKey",
                                          vel::Fields<CooldownKey>(CooldownFields()));
    ComponentTypes::Register<CooldownSkis>("CooldownSkis",
                                           vel::Fields<CooldownSkis>(CooldownFields()));
    ComponentTypes::Register<MessageShareFB>(
        "MessageShareFB", vel::Fields<MessageShareFB>(&MessageShareFB::textTitle, "textTitle",
                                                      &MessageShareFB::textNote, "textNote",
                                                      &MessageShareFB::textButton, "textButton"));
    ComponentTypes::Register<AdPage>(
        "AdPage",
        vel::Fields<AdPage>(&AdPage::picture, "picture", &AdPage::textCaption, "textCaption",
                            &AdPage::textCountdown, "textCountdown", &AdPage::textAdvert,
                            "textAdvert", &AdPage::buttonClose, "buttonClose",
                            &AdPage::secondsBeforeClose, "secondsBeforeClose"));
    ComponentTypes::Register<CallNotifications>(
        "CallNotifications",
        vel::Fields<CallNotifications>(&CallNotifications::minDate, "minDate",
                                       &CallNotifications::loopRemind, "loopRemind")
            .Then([](CallNotifications& c, const vel::FieldReader& r) {
                // This range keeps ComputeDelay inside the table: the largest sum, 7 + 6 = 13,
                // drops to 6 after its single subtraction of 7. It also keeps the delay above zero
                // when today's time has passed.
                if (c.minDate < 1 || c.minDate > 7) r.Fail("minDate", "expected 1 to 7 days");
                // Without the key the table stays as it was, empty by default, and Start then
                // schedules no reminder.
                if (!r.Has("dayOfWeek")) return;
                const vel::Json& days = r.json()["dayOfWeek"];
                if (!days.is_array() || days.size() != 7)
                    r.Fail("dayOfWeek", "expected seven days, Monday first");
                // Entries are appended below, so reading into a filled table would otherwise give
                // 14 days, which Start refuses.
                c.dayOfWeek.clear();
                for (const vel::Json& d : days) {
                    // Only the time is required; a missing one reads as a null value and fails the
                    // string test. Its format is not checked here, and SecondOnDate takes a time
                    // it cannot parse as midnight.
                    if (!d.is_object() || !d.value("time", vel::Json()).is_string())
                        r.Fail("dayOfWeek", "each day needs a \"time\" text");
                    c.dayOfWeek.push_back({d.value("dayName", std::string()),
                                           d.value("alowRemind", true),
                                           d["time"].get<std::string>()});
                }
            }));
}

void ServicesPages::Awake() {
    vel::GameObject* root = LoadLayoutOnCanvas(gameObject(), "ServicesCanvas", file, sortingOrder,
                                               "Services", "ads and share pages");
    if (!root) return;
    PageMainGame* page = PageMainGame::instance();
    // Finds a box and hides it until something opens it. The result is null when the layout lacks
    // the box, so each use below tests it.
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
    // Until the instance is set, ShowOnAdPage finds no page and reports each ad closed and
    // unwatched.
    if (adPage) AdPage::SetInstance(adPage->GetComponent<AdPage>());
    // Captions come before the main page test, so they are filled even in a scene without that
    // page.
    SetCaption(keys, "ButtonViewAds", AllLanguages::menuWatchVideo);
    SetCaption(skis, "ButtonViewAds", AllLanguages::menuWatchVideo);
    SetCaption(freeCoin, "ButtonViewAds", AllLanguages::menuWatchVideo);
    // The free-coin popup gets its title and note here, whereas the key and hoverboard boxes fill
    // theirs in ShowMessageBox.
    SetCaption(freeCoin, "TextTitle", AllLanguages::menuFreeCoins);
    SetCaption(freeCoin, "TextInfo", AllLanguages::menuNoteFreeCoins);
    if (!page) return;
    page->getKeysBox = keys;
    page->getSkisBox = skis;
    page->shareFBBox = share;
    page->freeCoin = freeCoin;
    // ShowCount writes to textNumMenu, so pointing it at the main page's text updates the menu's
    // number from inside the box. This replaces any reference set by the layout.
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
        // The button calls the main page whether or not it was moved into the menu.
        if (auto* call = button->GetComponent<ButtonCall>()) call->target = &page->gameObject();
    }
}

}  // namespace vel
