// PanelShowUseItem: power-up timers counted in physics steps, and the panel column.
#include "game/runner/PanelShowUseItem.hpp"

#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Counts running power-ups down in physics steps and shows the time left on panels in two columns.
// SetPanelShowItem restarts the panel an item already has, or makes one in the smallest free slot.
// FixedUpdate advances the count, then StartClose plays the closing animation and schedules
// DestroyPanel, which ends the power-up on the hero, closes the gap in the column and destroys the
// object. The closing flag marks the wait between the two, during which ResetTime can still call
// the close off. No list of panels is stored: Panels reads the holder's children on each call.
constexpr float kCloseDelay = 0.3f;  // the close animation before the panel goes
constexpr const char* kOwnHolder = "ItemPanels";
// Shared by all panels when Modules gives no holder. The pointer does not own its object and may
// outlive it, so read it through Holder, which checks it first.
vel::GameObject* ownHolder = nullptr;

// Without an Animator this does nothing, so a panel built as a bare object still runs its timer
// and closes.
void Trigger(vel::GameObject& g, const char* name) {
    if (auto* a = g.GetComponent<vel::Animator>()) a->SetTrigger(name);
}

// True during any of the three flights; FixedUpdate holds the other timers still meanwhile.
bool Flying() {
    return Modules::useJumper || Modules::useRocket || Modules::useCable;
}

}  // namespace

// Invoke and CancelInvoke refer to DestroyPanel by this string, so the name here must match the
// one used in StartClose and ResetTime.
PanelShowUseItem::PanelShowUseItem() {
    RegisterCall("DestroyPanel", &PanelShowUseItem::DestroyPanel);
}

// The copy constructor copies the raw pointer, so a clone would go on filling the source panel's
// bar without this.
void PanelShowUseItem::RemapReferences(const vel::CloneMap& map) {
    imgProgressBar = map.Map(imgProgressBar);
}

void PanelShowUseItem::Start() {
    // A duration that was already drawn is kept; a zero total means none was set yet, and one is
    // drawn from the panel's own range.
    if (totalTime == 0) ResetTime(timeUseItem);
    if (!imgProgressBar) {
        if (vel::GameObject* bar = gameObject().FindChild("RunTime"))
            imgProgressBar = bar->GetComponent<vel::Image>();
    }
}

void PanelShowUseItem::ResetTime(const glm::vec2& pair) {
    timeUseItem = pair;
    // The pair may come in either order: (10, 8) gives lo 8 and hi 10, and a draw of 8.7 becomes 9
    // seconds.
    const float lo = std::min(pair.x, pair.y);
    const float hi = std::max(pair.x, pair.y);
    const float d =
        std::nearbyint(RunRandom::Play().Range(lo, hi));  // whole seconds, halves to even
    totalTime = Modules::SecondsToTimePerFrame(d);
    runTimeCool = 0;
    // A power-up taken again while its panel was closing keeps running: the pending
    // close would otherwise end the new one 0.3 s later.
    if (closing) {
        // The pending call must go before the flag is cleared, or DestroyPanel would still fire on
        // a panel that counts as running. handleContent returns to true because an earlier
        // RemovePanel(false) may have cleared it.
        CancelInvoke("DestroyPanel");
        closing = false;
        handleContent = true;
        Trigger(gameObject(), "TriOpen");
    }
}

// Moves the count to its end instead of closing here; the next FixedUpdate sees it and takes the
// normal closing path.
void PanelShowUseItem::RemovePanel(bool handle) {
    handleContent = handle;
    runTimeCool = totalTime;
}

float PanelShowUseItem::Fill() const {
    // A panel with no duration shows an empty bar, and the division below never sees a zero.
    if (totalTime <= 0) return 0.0f;
    // With totalTime 500 and 125 steps elapsed this is 375 / 500 = 0.75.
    return std::clamp(static_cast<float>(totalTime - runTimeCool) / static_cast<float>(totalTime),
                      0.0f, 1.0f);
}

void PanelShowUseItem::FixedUpdate() {
    // Tested before everything else, so a panel that is already closing goes at once too. It skips
    // DestroyPanel, and with it the calls that take the power-up from the hero.
    if (Modules::statusGame == StatusGame::over) {
        // The crash ends the panels, not the power-ups: a continue clears those.
        vel::Destroy(&gameObject());
        return;
    }
    // Without this the finished count would call StartClose again on each step of the closing
    // animation.
    if (closing) return;
    // Tested before the pause condition below, so RemovePanel also works while the timer is held.
    // With a total of 3, three steps count up and the fourth starts the close.
    if (runTimeCool >= totalTime) {
        if (imgProgressBar) imgProgressBar->setFillAmount(0.0f);
        StartClose();
        return;
    }
    // The two flight items keep counting while Flying() is true; otherwise their own flight would
    // stop their timer.
    const bool flightTimer =
        codeItemNow == TypeItems::jetpack || codeItemNow == TypeItems::hoverbike;
    // Other timers wait through flights, the bonus road, the balloon and pauses.
    if (flightTimer || (!Flying() && Modules::statusGame == StatusGame::play)) ++runTimeCool;
    if (imgProgressBar) imgProgressBar->setFillAmount(Fill());
}

// The flag is set together with the delayed call; ResetTime relies on the pair when it cancels a
// close.
void PanelShowUseItem::StartClose() {
    closing = true;
    Trigger(gameObject(), "TriClose");
    Invoke("DestroyPanel", kCloseDelay);
}

// Closes at once, without waiting for a physics step, and leaves handleContent as it was. A second
// call during the animation has no effect.
void PanelShowUseItem::SetClosePanel() {
    if (!closing) StartClose();
}

void PanelShowUseItem::DestroyPanel() {
    // The delayed call can arrive after FixedUpdate has already destroyed the panel on game over;
    // the hero and the column are then left alone.
    if (gameObject().destroying()) return;
    // After RemovePanel(false) the panel goes but the hero keeps the power-up.
    if (handleContent) {
        if (HeroController* hero = MainHero()) {
            switch (codeItemNow) {
                case TypeItems::sneaker:
                    hero->RemovePowerItem();
                    break;
                case TypeItems::magnet:
                    hero->RemoveMagnetItem(true);
                    break;
                case TypeItems::xpoint:
                    hero->RemoveXPointItem();
                    break;
                case TypeItems::hoverboard:
                    hero->RemoveSkisItem(true);
                    break;
                default:
                    break;  // flights end when the hero comes down
            }
        }
    }
    // The panels above this one in its column move down a place.
    for (PanelShowUseItem* p : Panels()) {
        // This panel is still in the list, since it is marked for destruction only at the end.
        if (p == this) continue;
        // Equal parity means the same column. With slots 1, 3 and 5 on the right, closing 3 moves
        // 5 to 3, and its height goes from 300 to 150; slot 1 stays.
        if (p->numberSlot % 2 == numberSlot % 2 && p->numberSlot > numberSlot) {
            p->numberSlot -= 2;
            glm::vec3 lp = p->transform().localPosition();
            lp.y = static_cast<float>(p->numberSlot / 2) * 150.0f;
            p->transform().setLocalPosition(lp);
        }
    }
    vel::Destroy(&gameObject());
}

vel::Json PanelShowUseItem::Dump() const {
    vel::Json j;
    j["codeItemNow"] = static_cast<int>(codeItemNow);
    j["numberSlot"] = numberSlot;
    j["totalTime"] = totalTime;
    j["runTimeCool"] = runTimeCool;
    j["fill"] = Fill();
    j["closing"] = closing;
    return j;
}

// ---------------------------------------------------------------- the column of panels

vel::GameObject* PanelShowUseItem::Holder() {
    if (vel::GameObject* h = Modules::containMesItems; h && vel::GameObject::IsAlive(h)) return h;
    // The name check guards against a new object that took a destroyed holder's place.
    if (!ownHolder || !vel::GameObject::IsAlive(ownHolder) || ownHolder->destroying() ||
        ownHolder->name() != kOwnHolder)
        ownHolder = vel::GameObject::Create(kOwnHolder);
    return ownHolder;
}

// Built afresh on each call from the holder's direct children, in child order. Panels being
// destroyed are left out, so they hold no slot; panels in their closing animation are still
// included, which lets Find return one to be reopened.
std::vector<PanelShowUseItem*> PanelShowUseItem::Panels() {
    std::vector<PanelShowUseItem*> out;
    vel::GameObject* h = Holder();
    for (const auto& child : h->children()) {
        if (child->destroying()) continue;
        if (auto* p = child->GetComponent<PanelShowUseItem>()) out.push_back(p);
    }
    return out;
}

PanelShowUseItem* PanelShowUseItem::Find(TypeItems codeItem) {
    for (PanelShowUseItem* p : Panels()) {
        if (p->codeItemNow == codeItem) return p;
    }
    return nullptr;
}

// Does not stop at the first match. The panels close at their next physics step, not within this
// call.
void PanelShowUseItem::RemoveProgress(TypeItems codeItem) {
    for (PanelShowUseItem* p : Panels()) {
        if (p->codeItemNow == codeItem) p->RemovePanel(true);
    }
}

PanelShowUseItem* PanelShowUseItem::SetPanelShowItem(TypeItems codeItem, SpritePtr icon) {
    // An item has one panel at a time: taking it again restarts the count on the existing one and
    // keeps its slot.
    if (PanelShowUseItem* p = Find(codeItem)) {
        if (auto* a = p->gameObject().GetComponent<vel::Animator>()) {
            // A trigger set earlier and not yet consumed could otherwise play the closing
            // animation after the opening one.
            a->ResetTrigger("TriOpen");
            a->ResetTrigger("TriClose");
            a->SetTrigger("TriOpen");
        }
        // Also cancels a pending close, so the returned panel stays.
        p->ResetTime(Modules::GetTimeItemUse(codeItem));
        return p;
    }
    // Smallest free slot; with boosters in stock the left column is kept for their buttons.
    const bool oddOnly = Modules::totalHeadStart != 0 || Modules::totalScoreBooster != 0;
    const std::vector<PanelShowUseItem*> panels = Panels();
    // Slots run 0, 1, 2, ... normally and 1, 3, 5, ... with boosters in stock.
    int slot = oddOnly ? 1 : 0;
    // Ends because the panels are finite. With 0 and 2 taken the result is 1 in either mode.
    for (;; slot += oddOnly ? 2 : 1) {
        const bool used =
            std::any_of(panels.begin(), panels.end(),
                        [slot](const PanelShowUseItem* p) { return p->numberSlot == slot; });
        if (!used) break;
    }
    const bool left = slot % 2 == 0;
    vel::GameObject* holder = Holder();
    vel::GameObject* tmpl = left ? Modules::panelShowEatItemsLeft : Modules::panelShowEatItemsRight;
    // Even slots go left and odd ones right, two to a row: slot 3 sits at x 250, y 150.
    const glm::vec3 at{left ? -490.0f : 250.0f, static_cast<float>(slot / 2) * 150.0f, 0.0f};
    // Without a template the panel is an empty object, which still carries the timer.
    vel::GameObject* g = tmpl ? vel::Instantiate(*tmpl, &holder->transform())
                              : vel::GameObject::Create("PanelShowUseItem", &holder->transform());
    g->SetActive(true);
    g->transform().setLocalPosition(at);
    g->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* p = g->AddComponent<PanelShowUseItem>();
    p->numberSlot = slot;
    p->codeItemNow = codeItem;
    p->timeUseItem = Modules::GetTimeItemUse(codeItem);
    // Drawing the duration here gives onCreate a finished timer, and Start then leaves a nonzero
    // total alone.
    p->ResetTime(p->timeUseItem);
    // The icon child is optional; an object made without a template has none.
    if (vel::GameObject* i = g->FindChild("Icon")) {
        if (auto* img = i->GetComponent<vel::Image>()) img->sprite = icon;
    }
    Trigger(*g, "TriOpen");
    if (onCreate) onCreate(*p);
    return p;
}

}  // namespace vel
