// DailyDialogs: layout in, references out; shared dialog helpers; the dump's view.
#include "game/progression/DailyDialogs.hpp"

#include "game/flow/LayoutFile.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/progression/ChallengeController.hpp"
#include "game/progression/MissionsController.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vel {

namespace {

// Loads the layout of the daily dialogs and hands its named objects to PageMainGame and Modules,
// which is how other code reaches them. It also holds the null-tolerant helpers that dialog
// controllers use to set texts, colours and visibility, so a widget absent from the layout does
// not stop them. Dump reads the resulting state into JSON and leaves out the section of a
// controller or panel that is not there. PageMainGame's instance has to exist before Awake, or its
// fields stay unset.
constexpr const char* kArea = "Daily";

const vel::Text* TextOf(const vel::GameObject* g) {
    return g ? g->GetComponent<vel::Text>() : nullptr;
}

std::string TextIn(const vel::GameObject* g) {
    const vel::Text* t = TextOf(g);
    return t ? t->text : std::string();
}

// Writes the channels in r, g, b, a order, so the result has eight digits after the "#", alpha
// last.
std::string Hex(const glm::vec4& c) {
    static const char* digits = "0123456789abcdef";
    std::string out = "#";
    for (int i = 0; i < 4; ++i) {
        // Clamping keeps v within 0 to 255 and so both digit indices below 16. Adding 0.5 rounds
        // to nearest: 0.25 gives 64.25, cut to 64, written as "40".
        const int v = static_cast<int>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        out += digits[v / 16];
        out += digits[v % 16];
    }
    return out;
}

// Looks at the parents as well, so an object that is itself active inside a closed dialog counts
// as not shown.
bool Active(const vel::GameObject* g) {
    return g && g->activeInHierarchy();
}

}  // namespace

void DailyDialogs::Awake() {
    vel::GameObject* root = LoadLayoutOnCanvas(gameObject(), "DailyCanvas", file, sortingOrder,
                                               kArea, "mission and challenge dialogs");
    // Without a layout the page and Modules pointers keep whatever values they had.
    if (!root) return;
    PageMainGame* page = PageMainGame::instance();
    using Field = vel::GameObject* PageMainGame::*;
    // The pointer to member lets one lambda fill a different page field on each call. A missing
    // object is logged and skipped, and the remaining ones are still handed over.
    auto hand = [&](Field pageField, vel::GameObject** modulesField, const char* name) {
        vel::GameObject* g = root->FindChild(name);
        if (!g) {
            vel::log::Error(kArea, "{}: no {}", file, name);
            return;
        }
        if (page) page->*pageField = g;
        if (modulesField) *modulesField = g;
        // Each object found starts hidden; the pointers just stored are what later code uses to
        // show it.
        g->SetActive(false);
    };
    // The two dialog boxes have no slot in Modules, hence the null; the three panels are stored in
    // both places.
    hand(&PageMainGame::missionsBox, nullptr, "MissionsBox");
    hand(&PageMainGame::challengeBox, nullptr, "ChallengeBox");
    hand(&PageMainGame::panelMissions, &Modules::panelMissions, "PanelMissions");
    hand(&PageMainGame::panelChallenge, &Modules::panelChallenge, "PanelChallenge");
    hand(&PageMainGame::panelBonus, &Modules::panelBonus, "PanelBonus");
}

void DailyDialogs::SetLanguageText(vel::Text* t, const AllLanguages::Texts& key) {
    if (!t) return;
    t->text = AllLanguages::Get(key);
    const FontName font = AllLanguages::FontA();
    // An empty font name means there is none to apply, and the label keeps its own.
    if (!font.empty()) t->font = font;
}

void DailyDialogs::SetApplyCancel(vel::Text* label, vel::Image* image, bool cancel,
                                  const glm::vec4& colorApply, const glm::vec4& colorCancel) {
    // ReadsCancel recognises the button by this very text, so the cancel label has to come from
    // menuCancel.
    SetLanguageText(label, cancel ? AllLanguages::menuCancel : AllLanguages::menuApply);
    if (image) image->color = cancel ? colorCancel : colorApply;
}

bool DailyDialogs::ReadsCancel(const vel::Text* label) {
    if (!label) return false;
    const auto& all = AllLanguages::menuCancel;
    // Compares with the cancel text of all languages, so a label written before a language switch
    // is still recognised. The match is exact; a label with different wording reads as apply.
    return std::find(all.begin(), all.end(), label->text) != all.end();
}

void DailyDialogs::Show(vel::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}

vel::Json DailyDialogs::Dump() {
    vel::Json j = vel::Json::object();
    if (const MissionsController* m = MissionsController::Current()) {
        j["missions"] = {
            {"offered", Active(m->parentContent)},
            {"fetching", m->fetching()},
            {"noContent", m->textNoContent && m->textNoContent->gameObject().activeSelf()},
            {"numRequire", m->numRequire ? m->numRequire->text : ""},
            {"numResult", m->numResult ? m->numResult->text : ""},
            {"button", m->textApplyCancel ? m->textApplyCancel->text : ""},
            {"title", m->textTitle ? m->textTitle->text : ""},
            {"font", m->textTitle ? m->textTitle->font : ""},
        };
    }
    if (const ChallengeController* c = ChallengeController::Current()) {
        j["challenge"] = {
            {"offered", Active(c->parentContent)},
            {"fetching", c->fetching()},
            {"noContent", c->textNoContent && c->textNoContent->gameObject().activeSelf()},
            {"word", c->textValueText ? c->textValueText->text : ""},
            {"title", c->textTitle ? c->textTitle->text : ""},
            {"button", c->textApplyCancel ? c->textApplyCancel->text : ""},
        };
    }
    if (vel::GameObject* p = Modules::panelMissions) {
        vel::GameObject* holder = p->FindChild("TextMissions");
        // The panel may hold a label inside an object of the same name. The inner one is preferred
        // and the outer one is the fallback; if neither carries a Text, the dump gets an empty
        // string.
        vel::GameObject* label = holder ? holder->FindChild("TextMissions") : nullptr;
        j["panelMissions"] = {{"shown", Active(p)}, {"text", TextIn(label ? label : holder)}};
    }
    if (vel::GameObject* p = Modules::panelChallenge) {
        vel::Json letters = vel::Json::array();
        if (vel::GameObject* content = p->FindChild("Content")) {
            for (const auto& child : content->children()) {
                // Children without a Text are skipped, so the array can be shorter than the list
                // of children.
                if (const vel::Text* t = TextOf(child.get()))
                    letters.push_back({{"text", t->text}, {"color", Hex(t->color)}});
            }
        }
        j["panelChallenge"] = {{"shown", Active(p)}, {"letters", letters}};
    }
    if (vel::GameObject* p = Modules::panelBonus) {
        vel::Json body = vel::Json::array();
        // The texts are under the panel's second child, so the size is tested before index 1 is
        // used. Here a child without a Text adds an empty string, which keeps the positions in
        // step with the children.
        if (p->children().size() > 1)
            for (const auto& c : p->children()[1]->children()) body.push_back(TextIn(c.get()));
        j["panelBonus"] = {{"shown", Active(p)}, {"texts", body}};
    }
    return j;
}

}  // namespace vel
