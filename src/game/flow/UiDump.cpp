// UiDump: each part of the "ui" dump in a small function of its own.
#include "game/flow/UiDump.hpp"

#include "game/flow/PageAchievement.hpp"
#include "game/flow/PageHighScore.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/PageShowcase.hpp"
#include "game/online/MessageFindOpponent.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/state/Modules.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

// Builds a JSON snapshot of the interface from live scene objects: DumpUi collects the sections,
// and the helpers above it each read one section or one value. The object pointers come from
// globals and page fields that may be null or point at a destroyed object, so the helpers test
// them with Alive before use and answer with null, an empty text or a shorter section instead of
// failing.
bool Alive(const vel::GameObject* g) {
    return g && vel::GameObject::IsAlive(g);
}

// [left, bottom, right, top] in canvas units (the 480 x 800 layout, origin bottom left).
vel::Json Rect(const vel::GameObject* g) {
    const auto* rt = Alive(g) ? g->GetComponent<vel::RectTransform>() : nullptr;
    // A dead object, or one without a RectTransform, gives JSON null, so the caller's key stays in
    // the dump.
    if (!rt) return nullptr;
    const glm::vec2 a = rt->canvasMin(), b = rt->canvasMax();
    return vel::Json::array({a.x, a.y, b.x, b.y});
}

// The sprite an image shows: a drawn icon's name, "picture WxH" for anything else.
vel::Json SpriteOf(const vel::GameObject* g) {
    const auto* img = Alive(g) ? g->GetComponent<vel::Image>() : nullptr;
    if (!img || !img->sprite) return nullptr;
    // The name wins over the texture. An unnamed sprite with a 64 by 32 texture reads "picture
    // 64x32", and one without a texture just "picture".
    if (!img->sprite->name.empty()) return img->sprite->name;
    const auto& t = img->sprite->texture;
    return t ? "picture " + std::to_string(t->width()) + "x" + std::to_string(t->height())
             : "picture";
}

// A missing object, an object without a label and an empty label all give the same empty text.
std::string TextOf(const vel::GameObject* g) {
    const auto* t = Alive(g) ? g->GetComponent<vel::Text>() : nullptr;
    return t ? t->text : std::string();
}

// Passes a null or dead parent on as null, so the result can go straight into Rect, SpriteOf or
// TextOf without a check in between.
vel::GameObject* Child(const vel::GameObject* g, const char* name) {
    return Alive(g) ? g->FindChild(name) : nullptr;
}

vel::Json ItemPanels() {
    vel::Json out = vel::Json::array();
    vel::GameObject* holder = Modules::containMesItems;
    if (!Alive(holder)) return out;
    for (const auto& child : holder->children()) {
        auto* p = child->GetComponent<PanelShowUseItem>();
        // A child marked for destruction can still be in the holder's list, so it is skipped to
        // keep used-up panels out of the dump.
        if (!p || child->destroying()) continue;
        out.push_back({{"codeItem", static_cast<int>(p->codeItemNow)},
                       {"slot", p->numberSlot},
                       {"rect", Rect(child.get())},
                       {"icon", SpriteOf(Child(child.get(), "Icon"))},
                       {"number", TextOf(Child(child.get(), "Number"))}});
    }
    return out;
}

vel::Json Boosters(const PageMainGame* page) {
    vel::Json out = vel::Json::array();
    if (!page || !Alive(page->containButtonBuy)) return out;
    for (const auto& child : page->containButtonBuy->children()) {
        // This tests the button's own flag only, so a switched-on button is listed even while one
        // of its ancestors is hidden.
        if (child->destroying() || !child->activeSelf()) continue;
        out.push_back({{"name", child->name()},
                       {"rect", Rect(child.get())},
                       {"icon", SpriteOf(Child(child.get(), "Icon"))},
                       {"number", TextOf(Child(child.get(), "Number"))}});
    }
    return out;
}

vel::Json ScoreTarget() {
    vel::GameObject* panel = Modules::panelHighScoreNow;
    vel::Json j = {{"shown", Alive(panel) && panel->activeInHierarchy()}};
    // Without a live panel the section holds nothing but "shown": false. The other keys, "markers"
    // included, are then absent rather than null.
    if (!Alive(panel)) return j;
    j["rect"] = Rect(panel);
    j["avatar"] = SpriteOf(Child(panel, "Avatar"));
    j["name"] = TextOf(Child(panel, "TextHighScore"));
    j["points"] = Modules::textHighScore ? Modules::textHighScore->text : std::string();
    vel::Json markers = vel::Json::array();
    TerrainController* track = TerrainController::current();
    // With no current track the list stays empty, but the "markers" key is still written.
    if (track && Alive(track->containEffectAvatar)) {
        for (const auto& m : track->containEffectAvatar->children()) {
            if (m->destroying() || !m->activeInHierarchy()) continue;
            markers.push_back({{"name", TextOf(Child(m.get(), "TextHighScore"))},
                               {"avatar", SpriteOf(Child(m.get(), "Avatar"))}});
        }
    }
    j["markers"] = std::move(markers);
    return j;
}

// "shown" needs the object and all its ancestors active, while "active" is the object's own flag.
// A dialog switched on under a hidden page therefore reads active true and shown false. "rect" is
// left out when there is no live object.
vel::Json Dialog(const vel::GameObject* g) {
    vel::Json j = {{"shown", Alive(g) && g->activeInHierarchy()},
                   {"active", Alive(g) && g->activeSelf()}};
    if (Alive(g)) j["rect"] = Rect(g);
    return j;
}

vel::Json RateBox(const PageMainGame* page) {
    const vel::GameObject* box = page ? page->rateBox : nullptr;
    vel::Json j = Dialog(box);
    // The box's own panel, and the backdrop behind it that takes the screen's taps.
    if (const vel::GameObject* panel = Child(box, "Panel")) {
        // "boxAlpha" appears only when the box has a "Panel" child. A value of 0 means a fully
        // transparent image or no image at all.
        const auto* img = panel->GetComponent<vel::Image>();
        j["boxAlpha"] = img ? img->color.a : 0.0f;
    }
    if (const vel::GameObject* backdrop = Child(box, "Backdrop"))
        j["backdropRect"] = Rect(backdrop);
    return j;
}

vel::Json FindOpponent(const PageMainGame* page) {
    // The race dialogs bring their own quick-match box when the page has none.
    const vel::GameObject* box = page ? page->findOpponentsBox : nullptr;
    if (!Alive(box)) {
        const NetworkMagnager* manager = NetworkMagnager::Current();
        box = manager ? manager->messageFindBox : nullptr;
    }
    vel::Json j = Dialog(box);
    // The box may be the page's or the manager's by now; if it lacks the dialog component, the
    // message is an empty text.
    const auto* dialog = Alive(box) ? box->GetComponent<MessageFindOpponent>() : nullptr;
    j["message"] = dialog ? dialog->message() : std::string();
    return j;
}

// A page with a character: whether the copy exists and the page camera draws its layer.
vel::Json ShowcasePage(const vel::GameObject* page, const vel::GameObject* character) {
    vel::Json j = {{"shown", Alive(page) && page->activeInHierarchy()}};
    const auto* showcase = Alive(page) ? page->GetComponent<PageShowcase>() : nullptr;
    const vel::Camera* cam = showcase ? showcase->camera() : nullptr;
    const bool camOn = cam && cam->gameObject().activeInHierarchy() && cam->enabled();
    j["cameraOn"] = camOn;
    // A character that exists but is inactive reads as an empty name, the same as one that does
    // not exist.
    j["character"] = Alive(character) && character->activeInHierarchy() ? character->name() : "";
    // The culling mask has one bit per layer, so a character on layer 8 needs the bit of value 256
    // set. Testing camOn first also guarantees that cam is not null when its mask is read.
    j["characterDrawn"] = camOn && Alive(character) && character->activeInHierarchy() &&
                          (cam->cullingMask & (1u << character->layer())) != 0;
    return j;
}

vel::Json Catalogs() {
    // An unset sprite becomes JSON null instead of being skipped, so positions in the dump match
    // the indices of the list. The missions and the single icons below follow the same rule.
    auto names = [](const SharedList<SpritePtr>& list) {
        vel::Json out = vel::Json::array();
        if (list)
            for (const SpritePtr& s : *list) out.push_back(s ? vel::Json(s->name) : vel::Json());
        return out;
    };
    vel::Json missions = vel::Json::array();
    if (Modules::listMissions)
        for (const auto& m : *Modules::listMissions)
            missions.push_back(m.icon ? vel::Json(m.icon->name) : vel::Json());
    auto one = [](const SpritePtr& s) { return s ? vel::Json(s->name) : vel::Json(); };
    return {{"listIconItem", names(Modules::listIconItem)},
            {"listIconBonus", names(Modules::listIconBonus)},
            {"listMissions", std::move(missions)},
            {"iconHeadStart", one(Modules::iconHeadStart)},
            {"iconScoreBooster", one(Modules::iconScoreBooster)},
            {"iconAvatarNull", one(Modules::iconAvatarNull)}};
}

}  // namespace

// The page instances may be null, for example when no such page exists. The helpers accept that,
// so the top-level keys are the same on every call and only their contents shrink.
vel::Json DumpUi() {
    const PageMainGame* page = PageMainGame::instance();
    const PageAchievement* results = PageAchievement::instance();
    vel::Json j;
    j["itemPanels"] = ItemPanels();
    j["boosters"] = Boosters(page);
    j["scoreTarget"] = ScoreTarget();
    j["rateBox"] = RateBox(page);
    j["findOpponent"] = FindOpponent(page);
    j["results"] =
        ShowcasePage(Modules::containAchievement, results ? results->mainCharacter : nullptr);
    const vel::GameObject* hs = Modules::containHighScore;
    // The high score page is reached through its container, and the container must be alive before
    // its component is looked up.
    const auto* highScore = Alive(hs) ? hs->GetComponent<PageHighScore>() : nullptr;
    j["highScore"] = ShowcasePage(hs, highScore ? highScore->myHero : nullptr);
    j["icons"] = Catalogs();
    return j;
}

}  // namespace vel
