// HeroController: what a contact means (landing, wall, side hit, crash) and what follows a crash.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/PlaySparksSkis.hpp"
#include "game/runner/RunEffects.hpp"
#include "game/runner/RunnerHooks.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TrackClearing.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

using detail::kArea;
using detail::kUp;
using detail::Playing;

// ============================================================ contacts

TypeCollider HeroController::ClassifyContact(const vel::GameObject& other, const glm::vec3* point,
                                             const BarrierInformation* bi) const {
    // With no contact point this default stands, so a touch without contact data counts as a
    // head-on hit unless the barrier's own settings below change it.
    TypeCollider type = TypeCollider::front;
    const vel::Transform& ot = other.transform();
    const glm::vec3 objPos = ot.position();
    // The lane test compares the obstacle's x with oldPointBefore, the place the sideways move
    // started from: an obstacle at x 3.0 and an old point at 1.6 differ by 1.4 and count as the
    // same lane.
    const bool inOldLane = std::fabs(objPos.x - oldPointBefore.x) < 1.5f;
    if (point) {
        const glm::vec3 local = myCollider ? myCollider->transform().InverseTransformPoint(*point)
                                           : transform().InverseTransformPoint(*point);
        // The limit moves closer to the centre while the hero is down. A contact at local y -0.2
        // is ground for a hero who is down, but for an upright one it goes on to the side and
        // front tests.
        if (local.y < (isDown ? -0.1f : -0.4f)) {
            // Half the vertical scale stands for half the height. A barrier centred at y 2 with
            // scale 4 has its top at 4, so a contact under 2.5 becomes a front hit and one above
            // it stays a landing. A neverFall barrier skips this test.
            type = TypeCollider::bottom;
            // A contact well below a barrier's top is its face, not its roof.
            if (bi && bi->typeBarrier != TypeBarrier::neverFall &&
                point->y < objPos.y + ot.localScale().y * 0.5f - 1.5f)
                type = TypeCollider::front;
        } else if (local.x < -0.05f || local.x > 0.05f) {
            // Only contacts more than 0.05 off the centre line count as side hits, and the sign of
            // local x gives the side.
            type = local.x < 0.0f ? TypeCollider::left : TypeCollider::right;
            // Something in the lane being left is run into, not brushed.
            if (inOldLane) type = TypeCollider::front;
        } else {
            // A contact close to the centre line is a front hit, with two exceptions that become
            // ground: an object whose origin lies behind the hero, and a neverFall barrier in the
            // old lane.
            type = TypeCollider::front;
            if (objPos.z < transform().position().z)
                type = TypeCollider::bottom;
            else if (bi && bi->typeBarrier == TypeBarrier::neverFall && inOldLane)
                type = TypeCollider::bottom;
        }
    }
    // Without BarrierInformation the geometry alone decides. The settings below can only override
    // it for real barriers.
    if (!bi) return type;
    // This comes first, so a slowSpeed barrier slows the hero from whichever side it is touched,
    // even if it is also marked as a wall.
    if (bi->typeBarrier == TypeBarrier::slowSpeed) return TypeCollider::slower;
    // This is not final: an alwaysFall barrier that is also marked isWallLeft or isWallRight
    // passes into the next test and comes out as a side hit.
    if (bi->typeBarrier == TypeBarrier::alwaysFall) type = TypeCollider::front;
    if (type == TypeCollider::front || type == TypeCollider::bottom) {
        if (bi->isWallLeft) return TypeCollider::left;
        if (bi->isWallRight) return TypeCollider::right;
    }
    return type;
}

// Sorts a new contact with ClassifyContact, stores the result in typeCollider and then reacts to
// it. The bookkeeping at the top runs for flights too; the reactions in the switch do not.
void HeroController::OnCollisionEnter(const vel::Collision& collision) {
    if (onlyShowMenu >= 1 || !collision.gameObject) return;
    const vel::GameObject* id = collision.gameObject;
    const StatusGame s = Modules::statusGame;
    // Outside play and the balloon scene the object is only remembered, so that OnCollisionExit
    // can still recognise it once play starts.
    if (s != StatusGame::play && s != StatusGame::flyScene) {
        checkEnterExitCol = id;
        return;
    }
    doneJumpHero = true;
    // The balloon scene keeps its value because the landing case below tests it for balloonDriver.
    // A wall ride keeps its value as well.
    if (s != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;
    const auto* bi = id->GetComponent<BarrierInformation>();
    const glm::vec3* point =
        collision.contacts.empty() ? nullptr : &collision.contacts.back().point;
    typeCollider = ClassifyContact(*id, point, bi);
    // During play only ground is remembered, so leaving a wall or a brushed barrier does not look
    // like running off an edge in OnCollisionExit.
    if (typeCollider == TypeCollider::bottom) checkEnterExitCol = id;
    if (InFlight()) return;

    switch (typeCollider) {
        case TypeCollider::bottom:
            // Only a falling hero lands. Without this test, running from one piece of ground onto
            // the next would replay the landing each time.
            if (!checkFalling) return;
            if (s == StatusGame::flyScene) {
                if (mesAniRunNow != TypeAniRun::balloonDriver) return;
                // The balloon comes down: it stays behind on what the hero landed on.
                HandleOnTerrain();
                CallAniNew(aniMoveDown, TypeAniRun::balloonDown, false, 1.0f, 0.0f, -1.0f);
                if (myHotAirBalloon && vel::GameObject::IsAlive(myHotAirBalloon))
                    myHotAirBalloon->transform().SetParent(
                        &const_cast<vel::GameObject*>(id)->transform(), true);
                Invoke("DestroyBalloon", 3.0f);
                return;
            }
            HandleOnTerrain();
            RunEffects::Landing(transform().position());
            if (!isDown) SetReturnRunBasic(false);
            AutoControlLast();
            return;
        case TypeCollider::left:
        case TypeCollider::right: {
            // A side hit while doneBackHero is false is a crash, not a stumble. A board absorbs
            // it; without one the run ends with the backScene fall.
            if (!doneBackHero) {
                if (Modules::useSkis)
                    RebornSkis();
                else
                    ColliderWithBarrier(TypeFalling::backScene);
                return;
            }
            // During a wall ride the hero keeps touching the wall, and further side contacts must
            // not count as stumbles.
            if (handleJumpSkisWall != 0) return;
            const bool left = typeCollider == TypeCollider::left;
            // A wall ride needs both a board in use and a barrier that supports it.
            // handleJumpSkisWall records the side, 1 for left and 2 for right, and 0 means no
            // ride.
            if (bi && bi->supportSkis && Modules::useSkis) {
                JumpHero();
                handleJumpSkisWall = left ? 1 : 2;
                SetAniWall(left);
                if (skisNow && vel::GameObject::IsAlive(skisNow)) {
                    if (auto* sparks = skisNow->GetComponent<PlaySparksSkis>())
                        sparks->PlayParticle(left);
                    RunEffects::Sparks();
                }
                doneMoveLeftRight = stopMoveLeftRight = true;
                return;
            }
            // This can end the run through ColliderWithBarrier, which may call BackHero itself.
            // That is why doneBackHero is tested again below although it was true at the start of
            // this case.
            ColliderObjectSlowSpeed();
            GetCollWhenBack();
            if (doneBackHero) {
                BackHero(1.0f);
                doneMoveLeftRight = stopMoveLeftRight = true;
            }
            return;
        }
        case TypeCollider::front:
            // The board is spent in place of the run, whatever was hit. Without a board, an object
            // that has no BarrierInformation causes no crash.
            if (Modules::useSkis) {
                RebornSkis();
            } else if (bi) {
                Modules::PlayAudioClipFree(Modules::audioColliderDie, false);
                crashBarrier = const_cast<vel::GameObject*>(id);
                StopAtBarrierFace(*id);
                ColliderWithBarrier(bi->typeFalling);
            }
            return;
        case TypeCollider::slower:
            ColliderObjectSlowSpeed();
            return;
        // ClassifyContact does not return top; the case only completes the switch.
        case TypeCollider::top:
            return;
    }
}

void HeroController::OnCollisionExit(const vel::Collision& collision) {
    if (onlyShowMenu >= 1 || !Playing()) return;
    // Only the last remembered object matters. If the hero has already touched the next piece of
    // ground, leaving the previous one is ignored.
    if (collision.gameObject != checkEnterExitCol) return;
    // A lane change, a starting jump or a push back also breaks contact, and none of them is a
    // fall.
    if (!doneMoveLeftRight || mesStartJump || !doneBackHero) return;
    // Ran off the edge of what the hero stood on.
    SetRigibodyNormal();
    AddForceHero(7.0f);
    // Over a short drop, or while the hero is down, no falling clip starts and checkFalling keeps
    // its value.
    if (!isDown && !CheckNearGround(5.5f)) {
        checkFalling = true;
        SetAniFalling();
        if (CameraController* cam = CameraController::Main())
            cam->timeFollow = cam->originTimeFollow;
    }
}

// Refills listCollCheck with the barrier colliders within 15 units of the hero, replacing the
// earlier list.
void HeroController::GetCollWhenBack() {
    listCollCheck.clear();
    const int barrier = vel::Layers::NameToLayer("QZR-Barrier");
    // A negative layer cannot be used as a shift count. A valid one becomes a one-bit mask, so
    // layer 8 gives 256.
    if (barrier < 0) return;
    for (vel::Collider* c :
         vel::Physics::OverlapSphere(transform().position(), 15.0f, 1u << barrier))
        listCollCheck.push_back(c);
}

// Only raises the factor back to 1. A flight boost above 1 is left alone.
void HeroController::RemoveSpeedSlow() {
    if (Modules::speedAddMoreUse < 1.0f) Modules::speedAddMoreUse = 1.0f;
}

// Each stumble brings the chaser one step closer. From distanceEnemy 2, the first hit leaves 1 and
// a second one before UpdateFarEnemy runs leaves 0, which means caught. The guide is exempt.
void HeroController::ColliderObjectSlowSpeed() {
    if (!Playing() || Modules::gameGuide == "YES") return;
    Modules::distanceEnemy -= 1;
    if (Modules::distanceEnemy == 0) {
        if (!Modules::useSkis) {
            ColliderWithBarrier(TypeFalling::policeCatch);
        } else {
            // The board is given up instead of the run.
            RemoveProgress(TypeItems::hoverboard);
            RemoveSkisItem(true);
            Modules::distanceEnemy = 2;
            statusHero = StatusHero::run;
        }
    } else if (!InFlight()) {
        // Skipped in flight, so the slowdown does not overwrite the flight's own speedAddMoreUse.
        RunEffects::Stumble();
        Modules::speedAddMoreUse = Modules::speedSlowCollider;
        Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    }
    Modules::PlayAudioClipFree(Modules::audioCollider, false);
}

// Gives back one step after a stumble but holds the distance at 2: 1 becomes 2, and 2 becomes 3
// and is set back to 2.
void HeroController::UpdateFarEnemy() {
    Modules::distanceEnemy += 1;
    if (Modules::distanceEnemy >= 3) Modules::distanceEnemy = 2;
}

void HeroController::CheckCeintBlock() {
    if (!Playing() || Modules::gameGuide == "YES" || Modules::useBonus) return;
    vel::RaycastHit hit;
    // Open sky allows the hoverbike and a ceiling forbids it. A hit on the default layer changes
    // nothing, so the previous answer stands.
    if (!vel::Physics::Raycast(RayOrigin(), kUp, hit)) {
        Modules::SetAllowHoverbike(true);
    } else if (hit.gameObject && hit.gameObject->layer() != vel::Layers::kDefault) {
        Modules::SetAllowHoverbike(false);
    }
}

// Absorbs a crash with the board: the road around the hero is cleared, the board is removed and
// the chaser goes back to distance 2.
void HeroController::RebornSkis() {
    if (vel::GameObject* fx = Modules::parSkisCollider) {
        // One effect for the scene: it bursts where the board breaks.
        fx->transform().setPosition(transform().position());
        if (auto* ps = fx->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    Modules::PlayAudioClipFree(Modules::audioParColSkis, false);
    RunEffects::BoardCrash();
    // The cleared range grows with the game speed, because a faster hero reaches the next obstacle
    // sooner.
    ClearTrackAround(transform().position(), Modules::rangeReborn * Modules::speedGame);
    // The board is used up at once, so the next crash is not absorbed too while its
    // panel closes.
    RemoveProgress(TypeItems::hoverboard);
    RemoveSkisItem(true);
    Modules::distanceEnemy = 2;
    statusHero = StatusHero::run;
}

// Ends the run: picks the fall and its delay, sets the game to over and schedules ShowBoxSaveMe.
// On the bonus road it only leaves that road.
void HeroController::ColliderWithBarrier(TypeFalling typeDie) {
    if (Modules::statusGame == StatusGame::stop) return;
    // A crash on the bonus road only ends the bonus road.
    if (Modules::useBonus) {
        SetDownBonusRoad(1);
        return;
    }
    doneJumpHero = true;
    mesStartJump = false;
    // Debris where the runner meets the obstacle, at chest height just ahead of him.
    RunEffects::Crash(transform().position() + glm::vec3(0.0f, 1.0f, 0.6f));
    // Called directly because a gate pickup may have left this same call pending, and CancelInvoke
    // below would drop it and leave the camera on the gate.
    SetBackObjectFollow();
    if (doneBackHero) {
        BackHero(1.0f);
        doneMoveLeftRight = stopMoveLeftRight = true;
    }
    // Drops pending timers such as UpdateFarEnemy so they do not fire after the crash. It must
    // come before the Invoke at the end, or the continue offer would be cancelled too.
    CancelInvoke();
    float delay = 1.0f;
    switch (typeDie) {
        case TypeFalling::front:
            statusHero = StatusHero::fallA;
            break;
        case TypeFalling::back:
            statusHero = StatusHero::fallA;
            break;
        case TypeFalling::backScene:
            statusHero = StatusHero::fallB;
            delay = 2.0f;
            if (CameraController::SwingsAllowed()) SetCameraFollow(0.01f);
            break;
        // Takes in policeCatch and the remaining kinds of fall. The distance goes to 0 here
        // because this branch can also be reached without counting down through stumbles.
        default:
            statusHero = StatusHero::fallC;
            delay = 3.0f;
            Modules::distanceEnemy = 0;
            if (EnemyController* chaser = EnemyController::Main()) chaser->SetNearFarPoint(false);
            break;
    }
    SetAniDie(typeDie);
    if (Modules::panelChallenge) Modules::panelChallenge->SetActive(false);
    Modules::statusGame = StatusGame::over;
    Invoke("ShowBoxSaveMe", delay);
}

void HeroController::ShowBoxSaveMe() {
    if (Modules::statusGame == StatusGame::stop) return;
    if (Modules::startViewOnline) {
        // A race has no continue: leaving the room decides it (our loss, their win).
        if (RunnerHooks::leaveRace) RunnerHooks::leaveRace();
        return;
    }
    // The state may have changed during the delay, and the offer only makes sense while the run is
    // still over.
    if (Modules::statusGame != StatusGame::over) return;
    vel::log::Info(kArea, "crashed: the continue offer opens");
    if (vel::GameObject* box = Modules::mesSaveMeBox) {
        box->SetActive(true);
        if (auto* a = box->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
        box->SendMessage("StartShowMessage");
    }
}

// Runs from the gate's timer and from a crash. A second call finds itemCamera null and only sets
// the camera again.
void HeroController::SetBackObjectFollow() {
    if (CameraController* cam = CameraController::Main()) {
        cam->ResetTimeFollow();
        cam->objectFollow = Modules::mainCharacter;
    }
    if (itemCamera && vel::GameObject::IsAlive(itemCamera)) vel::Destroy(itemCamera);
    itemCamera = nullptr;
}

// ============================================================ the face of a crash

void HeroController::StopAtBarrierFace(const vel::GameObject& barrier) {
    // The contact comes a physics step late and the running legs swing ahead of the
    // collider: the track slides back until the barrier's face is clear of the hero.
    const auto* c = barrier.GetComponent<vel::Collider>();
    if (!c || !c->inWorld()) return;
    // A hero reaching z 1.5 and a face at 1.2 overlap by 0.3, so the track slides back 0.32, which
    // leaves a gap of 0.02.
    const float inside = ModelReachZ() - c->bounds().min().z;
    if (inside <= 0.0f) return;
    if (TerrainController* track = TerrainController::current()) track->SlideBack(inside + 0.02f);
}

// Finds the furthest z of the visible meshes in world space. It starts from the hero's own z,
// which is the answer when nothing is visible.
float HeroController::ModelReachZ() const {
    std::vector<vel::MeshRenderer*> parts;
    gameObject().GetComponentsInChildren<vel::MeshRenderer>(parts);
    float reach = transform().position().z;
    for (const vel::MeshRenderer* r : parts) {
        if (!r->enabled() || !r->gameObject().activeInHierarchy() || !r->mesh) continue;
        const glm::mat4& m = r->transform().localToWorldMatrix();
        const glm::vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
        // The low three bits of i choose high or low for x, y and z: i 5 gives high x, low y, high
        // z. All eight corners are needed because a turned limb can have any of them in front.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                   (i & 4) ? hi.z : lo.z};
            reach = std::max(reach, glm::vec3(m * glm::vec4(corner, 1.0f)).z);
        }
    }
    return reach;
}

}  // namespace vel
