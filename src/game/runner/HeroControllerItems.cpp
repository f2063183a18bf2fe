// HeroController: the hoverboard call, pickups, what each item does, and power-ups ending.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vel {

using detail::Playing;

// ============================================================ hoverboard call

void HeroController::UseSkis() {
    // The test on totalSkis keeps the stock from going below zero when one is taken further down.
    if (!Playing() || Modules::useBonus || Modules::useSkis || InFlight() || Modules::totalSkis < 1)
        return;
    // Step 4 of the guide asks for this call. With no head start in stock the guide ends here and
    // is saved; otherwise it moves on to the hoverbike and shows its icon.
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 4) {
        Modules::stepGuide = 5;
        if (Modules::totalHeadStart < 1) {
            ShowGuide("playBeginMove", nullptr, false);
            Modules::gameGuide = "NO";
            Modules::SaveGameGuide();
            Invoke("RemoveGuide", 1.0f);
        } else {
            Modules::SetAllowHoverbike(true);
            ShowGuide("playUseHoverbike", nullptr, false);
            if (Modules::panelGameGuide) {
                if (vel::GameObject* icon = Modules::panelGameGuide->FindChild("IconItemBuy")) {
                    if (auto* img = icon->GetComponent<vel::Image>()) img->setEnabled(true);
                }
            }
        }
    }
    // Step 4 has become 5 by now, or the guide has been switched off, so this stops the board only
    // at the other guide steps.
    if (Modules::gameGuide == "YES" && Modules::stepGuide != 5) return;
    Modules::PlayAudioClipFree(Modules::audioUpSkis, false);
    Panel(TypeItems::hoverboard, 0);
    Modules::useSkis = true;
    // The board is paid for and saved as soon as it is used, so ending the app during the ride
    // does not give it back.
    Modules::totalSkis -= 1;
    Modules::SaveSkis();
    if (mySkis) skisNow = Modules::SetModelUseItem(&gameObject(), codeBody, mySkis, "Skis", true);
    // Switches to the board version of the current run and keeps the magnet pose if there is one.
    // This must come before the fallback below, which plays the clip of typeAniRun.
    if (typeAniRun == TypeAniRun::runNormal)
        typeAniRun = TypeAniRun::runSkis;
    else if (typeAniRun == TypeAniRun::runMagnet)
        typeAniRun = TypeAniRun::runSkisMagnet;
    // A hero without a clip for calling the board goes straight to the looping run clip.
    if (!aniCallSkis.empty() && aniHero && aniHero->GetClip(aniCallSkis))
        CallAniNew(aniCallSkis, TypeAniRun::callSkis, false, 1.0f, 0.0f, -1.0f);
    else
        CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 1.0f, 0.0f, -1.0f);
    ResetDown(false, false);
}

// ============================================================ pickups

void HeroController::OnTriggerEnter(vel::Collider& other) {
    if (onlyShowMenu >= 1 || !Playing()) return;
    vel::GameObject& g = other.gameObject();
    // Triggers without ItemInformation are not pickups. PickUp uses the component without testing
    // it, so this check has to stay ahead of the call.
    if (!g.GetComponent<ItemInformation>()) return;
    PickUp(g);
}

// Deals with the object itself (effect, reset, hiding) and then passes its type to
// RunFunctionItem, which gives the reward. Cases that return early give none there.
void HeroController::PickUp(vel::GameObject& g) {
    auto* item = g.GetComponent<ItemInformation>();
    // Copied before the item is reset or hidden, because the effect and the lane choice at the end
    // still need the place where it was touched.
    const glm::vec3 at = g.transform().position();
    auto takeAndHide = [&] {
        item->ResetItem();
        g.SetActive(false);
    };
    switch (item->typeItem) {
        case TypeItems::coin:
            // A coin the magnet is pulling is counted by the magnet; a row whose model is
            // hidden has not been revealed yet.
            if (g.GetComponent<MoveToMagnet>()) return;
            if (!g.children().empty() && !g.children().front()->activeSelf()) return;
            if (HighItemsController* fx = HighItemsController::current())
                fx->PlayEffectEatCoins(at);
            takeAndHide();
            break;
        case TypeItems::trampoline:
        case TypeItems::roadBonus:
            // The hero is put exactly on the item, so the launch starts from its centre. Unlike
            // other pickups it is reset but stays visible.
            transform().setPosition(at);
            if (HighItemsController* fx = HighItemsController::current())
                fx->PlayEffectEatItems(at);
            item->ResetItem();
            break;
        case TypeItems::balloon: {
            transform().setPosition(at);
            // Removes an earlier balloon before its pointer is overwritten, so two balloons never
            // hang on the hero.
            DestroyBalloon();
            // The hero carries a copy, while the original is reset and hidden like any other
            // pickup.
            myHotAirBalloon = vel::Instantiate(g, at, g.transform().rotation(), &transform());
            // ResetItemUse removes the copy by this name, so the two strings must match.
            myHotAirBalloon->setName("Parasol");
            // The copy moves with the hero, so its colliders and item data are switched off;
            // otherwise it could be touched as a pickup again.
            for (vel::Collider* c : myHotAirBalloon->GetComponents<vel::Collider>())
                c->setEnabled(false);
            if (auto* copy = myHotAirBalloon->GetComponent<ItemInformation>())
                copy->setEnabled(false);
            takeAndHide();
            break;
        }
        case TypeItems::nextGate:
            if (item->pointFllow) {
                // The camera swings along with the gate for a moment.
                itemCamera = &g;
                // The gate is taken off its parent so it no longer moves or disappears with it.
                // SetBackObjectFollow destroys it later through itemCamera.
                g.transform().SetParent(nullptr, true);
                if (CameraController* cam = CameraController::Main();
                    cam && CameraController::SwingsAllowed()) {
                    cam->SetObjectFollow(item->pointFllow);
                    cam->timeFollow = 0.5f;
                }
                // Scheduled even when camera swings are not allowed, because the detached gate
                // must still be destroyed.
                Invoke("SetBackObjectFollow", 2.0f);
                return;
            }
            break;
        case TypeItems::startTunner:
            // The hoverbike is barred from here until the endTunner trigger allows it again.
            Modules::SetAllowHoverbike(false);
            return;
        case TypeItems::endTunner:
            Modules::SetAllowHoverbike(true);
            return;
        case TypeItems::challenge:
            // RunFunctionItem receives only the type, so the letter and its place in the word
            // travel to ApplyChallengeToken through these two members.
            valueChallenge = item->valueText;
            indexChallenge = item->indexText;
            [[fallthrough]];
        default:
            if (HighItemsController* fx = HighItemsController::current())
                fx->PlayEffectEatItems(at);
            takeAndHide();
            break;
    }
    // The false marks a pickup rather than a purchase, so a score booster found on the track goes
    // into stock instead of taking effect.
    RunFunctionItem(item->typeItem, at.x, false);
}

void HeroController::Panel(TypeItems codeItem, int icon) const {
    // The sprite stays empty if the list is absent or too short, and the panel is still requested.
    // Icon 5 needs a list of at least six entries.
    SpritePtr sprite;
    if (Modules::listIconItem && static_cast<int>(Modules::listIconItem->size()) > icon)
        sprite = (*Modules::listIconItem)[static_cast<size_t>(icon)];
    PanelShowUseItem::SetPanelShowItem(codeItem, sprite);
}

// Adds one to the multiplier at once, but the number on screen changes 0.3 seconds later through
// UpdateXPoint.
void HeroController::AddScoreBooster() {
    Modules::xPointPlayer += 1;
    Modules::ShowPanelEffectAddPoint(1, glm::vec3(0.0f), Modules::containEffectAddPoint, 0.3f);
    Invoke("UpdateXPoint", 0.3f);
}

// Applies the effect of an item. pointXItems gives the lane for items that launch the hero, and
// useBuy only matters for the score booster, which takes effect at once when bought.
void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
    vel::GameObject* self = &gameObject();
    switch (codeItem) {
        case TypeItems::coin:
            Modules::coinPlayer += 1;
            if (Modules::textCoinPlay)
                Modules::textCoinPlay->text = std::to_string(Modules::coinPlayer);
            break;
        case TypeItems::key:
            Modules::totalKey += 1;
            Modules::SaveKey();
            break;
        case TypeItems::sneaker:
            // The shoes are attached only if the power is not already active. A second pickup just
            // calls Panel again, and the magnet, jetpack and hoverbike follow the same rule.
            if (!Modules::usePower) {
                Modules::SetModelUseItem(self, codeBody, Modules::itemShoeLeft, "ShoeLeft", true);
                Modules::SetModelUseItem(self, codeBody, Modules::itemShoeRight, "ShoeRight", true);
            }
            Modules::usePower = true;
            Panel(TypeItems::sneaker, 1);
            break;
        case TypeItems::magnet:
            if (!Modules::useMagnet)
                Modules::SetModelUseItem(self, codeBody, Modules::itemMagnet, "Magnet", true);
            Modules::useMagnet = true;
            Panel(TypeItems::magnet, 2);
            SetAniAddMagnet();
            break;
        case TypeItems::jetpack:
            // Tested before useRocket is set below; the other way round, the model would never be
            // attached.
            if (!Modules::useRocket)
                Modules::SetModelUseItem(self, codeBody, Modules::itemRocket, "Rocket", true);
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useRocket = true;
            Panel(TypeItems::jetpack, 3);
            SetAniAddRocket();
            // Called after the flag is set. The boost and the wide collider stay until
            // RemoveRocketItem undoes them.
            CreateEffectItemFly(1.0f);
            JumpHero();
            break;
        case TypeItems::trampoline:
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useJumper = true;
            SetAniAddJumper();
            // The trampoline flies with three quarters of the jetpack's boost and, having no model
            // or panel here, only sets its flag.
            CreateEffectItemFly(0.75f);
            JumpHero();
            break;
        case TypeItems::xpoint:
            // Doubles the multiplier once and keeps the added part in numberXpoint. From 5 it goes
            // to 10; if a booster makes it 11 meanwhile, RemoveXPointItem takes off 5 and leaves
            // 6. A second pickup must not double it again.
            if (!Modules::useXPoint) {
                Modules::numberXpoint = Modules::xPointPlayer;
                Modules::xPointPlayer += Modules::numberXpoint;
                Modules::ShowPanelEffectAddPoint(Modules::numberXpoint, glm::vec3(0.0f),
                                                 Modules::containEffectAddPoint, 0.3f);
                Invoke("UpdateXPoint", 0.3f);
                Modules::useXPoint = true;
            }
            Panel(TypeItems::xpoint, 4);
            break;
        // Stock picked up on the track is the player's at once: a run that never reaches
        // its game over (the app killed, the phone out of battery) must not lose it.
        case TypeItems::hoverboard:
            // At the limit the stock stays as it is: with a maximum of 10, picking up one more
            // still leaves 10.
            Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
            Modules::SaveSkis();
            break;
        case TypeItems::scoreBooster:
            // A bought booster raises the multiplier now, while one from the track is stored up to
            // the limit and saved.
            if (useBuy) {
                AddScoreBooster();
            } else {
                Modules::totalScoreBooster =
                    std::min(Modules::totalScoreBooster + 1, Modules::maxScorebooster);
                Modules::SaveScoreBooster();
            }
            break;
        case TypeItems::headStart:
            Modules::totalHeadStart = std::min(Modules::totalHeadStart + 1, Modules::maxHeadstart);
            Modules::SaveHeadStart();
            break;
        case TypeItems::mysteryBox:
            Modules::totalMysteryBox += 1;
            break;
        case TypeItems::hoverbike:
            if (!Modules::useCable)
                Modules::SetModelUseItem(self, codeBody, Modules::itemCable, "Cable", true);
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useCable = true;
            Panel(TypeItems::hoverbike, 5);
            SetAniAddCable();
            CreateEffectItemFly(1.0f);
            JumpHero();
            break;
        case TypeItems::balloon:
            SetLaneFollowItem(pointXItems);
            // Flight speed and the wide collider are taken back first, so a flight cut short by
            // the balloon does not leave them on.
            RemoveEffectItemFly();
            ResetStatus();
            Modules::distanceEnemy = 2;
            // OnCollisionEnter treats flyScene separately: a landing in this state brings the
            // balloon down instead of resuming the run as usual.
            Modules::statusGame = StatusGame::flyScene;
            SetAniAddBalloon();
            if (CameraController* cam = CameraController::Main())
                cam->UpdateDeltaPoint({0.0f, 3.0f, 0.0f});
            if (HighItemsController* high = HighItemsController::current()) high->ResetAllItems();
            break;
        case TypeItems::missions:
            ApplyMissionToken();
            break;
        case TypeItems::challenge:
            ApplyChallengeToken();
            break;
        case TypeItems::nextGate:
        case TypeItems::startTunner:
        case TypeItems::endTunner:
            break;
        case TypeItems::roadBonus:
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            // While this is set UseSkis refuses the board, a crash only leads off the bonus road,
            // and ApplyBonusBox accepts its box.
            Modules::useBonus = true;
            Modules::SetAllowHoverbike(false);
            Modules::statusGame = StatusGame::bonusEffect;
            Modules::runAffterDownBonus = false;
            SetAniAddBonus();
            JumpHero();
            break;
        case TypeItems::boxBonus:
            ApplyBonusBox();
            break;
    }
}

// Counts one mission item. Reaching the total pays the bonus and closes the mission; before that
// only the panel is updated.
void HeroController::ApplyMissionToken() {
    Modules::runItemMissions += 1;
    if (Modules::runItemMissions == Modules::totalItemMissions) {
        Modules::newMissions = false;
        // The finished mission is copied and saved as the old one before the current data is
        // cleared, or there would be nothing left to copy.
        Modules::dataMissionsOld = Modules::dataMissionsUse;
        Modules::SaveDataMissionsOld();
        Modules::dataMissionsUse.clear();
        Modules::SaveDataMissions();
        if (Modules::panelMissions) Modules::panelMissions->SetActive(false);
        Modules::BonusMissionsChallenge(Modules::indexBonusMissions, "",
                                        Modules::totalBonusMissions, glm::vec3(0.0f));
    } else if (!Modules::dataMissionsUse.empty()) {
        Modules::UpdateValueMissions();
        if (Modules::panelMissions) Modules::panelMissions->SetActive(true);
    }
}

void HeroController::ApplyChallengeToken() {
    // Letters count only in the order of the word.
    if (indexChallenge != static_cast<int>(Modules::listTextColect.size())) return;
    // The index had to equal the number of letters already held: with two collected, only the
    // letter with index 2 is added, and repeated or early ones are ignored.
    Modules::listTextColect.push_back(valueChallenge);
    if (Modules::listTextColect.size() == Modules::listTextRequire.size()) {
        Modules::newChallenge = false;
        // Same order as for missions: copy to the old data first, then clear the current data.
        Modules::dataChallengeOld = Modules::dataChallengeUse;
        Modules::SaveDataChallengeOld();
        Modules::dataChallengeUse.clear();
        Modules::SaveDataChallenge();
        if (Modules::panelChallenge) Modules::panelChallenge->SetActive(false);
        Modules::BonusMissionsChallenge(Modules::indexBonusChallenge, "",
                                        Modules::totalBonusChallenge, glm::vec3(0.0f));
    } else if (!Modules::dataChallengeUse.empty()) {
        Modules::UpdateValueChallenge();
        if (Modules::panelChallenge) Modules::panelChallenge->SetActive(true);
        // The panel is shown only briefly after each letter that does not yet finish the word.
        Invoke("AudoHideChallenge", 2.0f);
    }
}

void HeroController::ApplyBonusBox() {
    // A box touched after the bonus road has ended gives nothing.
    if (!Modules::useBonus) return;
    Modules::PlayAudioClipFree(Modules::audioEatBonusBox, false);
    static constexpr int kAmount[] = {15, 15, 10, 7};
    // r names the bonus and, less one, picks its amount, so it must stay from 1 to 4 to fit the
    // table: r 3 pays 10 and r 4 pays 7. A longer table needs a wider range.
    const int r = RunRandom::Play().Range(1, 5);
    Modules::BonusMissionsChallenge(r, "", kAmount[r - 1], glm::vec3(0.0f));
    SetDownBonusRoad(2);
}

void HeroController::UpdateXPoint() {
    if (Modules::textXPointPlay)
        Modules::textXPointPlay->text = "x" + std::to_string(Modules::xPointPlayer);
}

void HeroController::AudoHideChallenge() {
    if (Modules::panelChallenge) Modules::panelChallenge->SetActive(false);
}

void HeroController::ResetItemUse() {
    // These names are the ones used when the models were attached, so a new attached item needs
    // its name added here as well.
    for (const char* name :
         {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Parasol", "Cable"})
        Modules::RemoveModelUseItem(&gameObject(), name);
    // The pointers are cleared together with the models they referred to, so later code does not
    // reach for a removed board or balloon.
    skisNow = skisHide = myHotAirBalloon = nullptr;
    if (Modules::useXPoint) {
        // Takes off only the part that doubling added, which leaves score boosters in the
        // multiplier.
        Modules::xPointPlayer -= Modules::numberXpoint;
        UpdateXPoint();
    }
}

// ============================================================ power-up ends

void HeroController::RemoveProgress(TypeItems codeItem) {
    PanelShowUseItem::RemoveProgress(codeItem);
}

void HeroController::RemoveSkisItem(bool setAni) {
    // Remembered before the flag is cleared, so the closing animation plays only if a board was
    // really in use and a repeated call stays quiet.
    const bool was = Modules::useSkis;
    Modules::useSkis = false;
    Modules::RemoveModelUseItem(&gameObject(), "Skis");
    skisNow = skisHide = nullptr;
    if (setAni && was) SetAniRemoveSkis();
}

// The shoes do not change the run animation here, so unlike the board and the magnet there is no
// setAni choice.
void HeroController::RemovePowerItem() {
    Modules::usePower = false;
    Modules::RemoveModelUseItem(&gameObject(), "ShoeLeft");
    Modules::RemoveModelUseItem(&gameObject(), "ShoeRight");
}

void HeroController::RemoveMagnetItem(bool setAni) {
    // Read before the flag is cleared, for the same reason as in RemoveSkisItem.
    const bool was = Modules::useMagnet;
    Modules::useMagnet = false;
    Modules::RemoveModelUseItem(&gameObject(), "Magnet");
    if (setAni && was) SetAniRemoveMagnet();
}

void HeroController::RemoveXPointItem() {
    // The flag guards the subtraction, so calling this twice lowers the multiplier only once.
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        UpdateXPoint();
    }
    Modules::useXPoint = false;
}

// ============================================================ flights

void HeroController::CreateEffectItemFly(float factor) {
    // Replaces the speed factor instead of multiplying it, so a slowdown from a stumble ends when
    // a flight starts.
    Modules::speedAddMoreUse = Modules::speedAddUseRocket * factor;
    if (Modules::parSpeedFly) {
        if (auto* ps = Modules::parSpeedFly->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    // A wider collider sweeps the coins of a wider strip.
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        // Computed from the original width and not the current one, so a second flight begun
        // during the first does not widen the collider to four times.
        s.x = 2.0f * originScaleX;
        t.setLocalScale(s);
    }
}

// Undoes CreateEffectItemFly. It sets fixed values, so it can also be called when no flight is on,
// as the balloon pickup may do.
void HeroController::RemoveEffectItemFly() {
    Modules::speedAddMoreUse = 1.0f;
    if (Modules::parSpeedFly) {
        if (auto* ps = Modules::parSpeedFly->GetComponent<vel::ParticleSystem>()) ps->Stop();
    }
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        s.x = originScaleX;
        t.setLocalScale(s);
    }
}

void HeroController::RemoveRocketItem(bool setAni) {
    // Cleared before the animation call, so code that looks at the flag from there on no longer
    // sees a jetpack.
    Modules::useRocket = false;
    Modules::RemoveModelUseItem(&gameObject(), "Rocket");
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

// Ends a trampoline flight like the other two, except that there is no model to take off the hero.
void HeroController::RemoveJumperItem(bool setAni) {
    Modules::useJumper = false;
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

// Mirrors RemoveRocketItem for the hoverbike: flag, model, optional animation, then speed,
// collider and camera pitch.
void HeroController::RemoveCableItem(bool setAni) {
    Modules::useCable = false;
    Modules::RemoveModelUseItem(&gameObject(), "Cable");
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

}  // namespace vel
