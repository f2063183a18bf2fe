// HeroController: the bonus road (in, onto it, back out) and the balloon ride.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/BlobShadow.hpp"

namespace vel {

using detail::MoveTowards;

// ============================================================ bonus road

bool HeroController::BonusEffectShown() const {
    // Without the screen effect (a run without UI) there is nothing to wait for.
    vel::GameObject* panel = Modules::panelBGEffectBonus;
    if (!panel) return true;
    auto* a = panel->GetComponent<vel::Animator>();
    // A panel without an animator counts as shown too, otherwise BonusTop and CheckEffectBonusDone
    // would wait for a state that never comes.
    return !a || a->IsInState("BGEffectBonusRoadShow");
}

// Switches the children and the shadow but not the hero object itself, whose controller still has
// to run BonusTop while he is hidden.
void HeroController::SetHeroShown(bool shown) {
    if (auto* shadow = gameObject().GetComponentInChildren<vel::BlobShadow>(true))
        shadow->setEnabled(shown);
    for (const auto& child : gameObject().children()) child->SetActive(shown);
}

// Called each frame from SetFallJumpHero on the way into the bonus road. It holds the hero at
// jumpBonusHeight, swaps the scene once the screen effect covers it, and releases him when
// startBonusRoad is set.
void HeroController::BonusTop() {
    const glm::vec3 p = transform().position();
    if (Modules::startBonusRoad) {
        // The bonus road is in place: drop onto it.
        Modules::statusGame = StatusGame::play;
        Modules::startBonusRoad = false;
        // A lane change or bounce cut off by the entry may have left its done flag false. Without
        // these resets the swipe commands would stay blocked on the bonus road.
        doneMoveLeftRight = true;
        mesStartMove = false;
        doneBackHero = true;
        mesStartBack = false;
        hideMeshBonus = false;
        SetHeroShown(true);
        SetAniFalling();
        ResetCameraFollow();
        return;
    }
    // hideMeshBonus makes the swap happen once; later frames only hold the height until
    // startBonusRoad is set.
    if (!hideMeshBonus && BonusEffectShown()) {
        // Behind the screen effect the scene turns into the bonus road.
        hideMeshBonus = true;
        SetHeroShown(false);
        // Both lane numbers go to the middle to match the x of 0 set below.
        numberLaneOld = numberLaneNew = 0;
        if (EnemyController* chaser = EnemyController::Main()) chaser->HideMesh();
        if (TerrainController* track = TerrainController::current()) track->SetBonusScene();
        if (CameraController* cam = CameraController::Main()) {
            cam->SetPointAngle({0.0f, 19.5f, -5.5f}, {25.0f, 0.0f, 0.0f}, Modules::timeShowChest,
                               1.0f);
            Modules::PlayAudioClipLoop(Modules::audioRoadBonus, &cam->gameObject());
        }
        if (vel::GameObject* panel = Modules::panelBGEffectBonus) {
            if (auto* a = panel->GetComponent<vel::Animator>()) a->SetTrigger("TriClose");
        }
        transform().setPosition({0.0f, jumpBonusHeight, 0.0f});
        return;
    }
    transform().setPosition({p.x, jumpBonusHeight, 0.0f});
}

// Starts the way out. A call during the bonus effect is ignored, so the exit cannot be started
// twice.
void HeroController::SetDownBonusRoad(int typeAni) {
    if (Modules::statusGame == StatusGame::bonusEffect) return;
    // Marks the status as the way out, so JumpHero and SetFallJumpHero do not take it for an
    // entry.
    overBonusRoad = true;
    Modules::statusGame = StatusGame::bonusEffect;
    if (typeAni == 1)
        CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1, 0, -1);
    else if (typeAni == 0)
        SetAniFalling();
    else
        CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1, 0, -1);
    if (vel::GameObject* panel = Modules::panelBGEffectBonus) {
        panel->SetActive(true);
        if (auto* a = panel->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
    }
    // CheckEffectBonusDone schedules itself again every 0.1 seconds until the effect covers the
    // screen.
    Invoke("CheckEffectBonusDone", 0.1f);
}

// The second half of the exit. Nothing is changed until the effect is shown, so the jump to the
// middle lane and the new scene happen behind it.
void HeroController::CheckEffectBonusDone() {
    if (!BonusEffectShown()) {
        Invoke("CheckEffectBonusDone", 0.1f);
        return;
    }
    RemoveSpeedSlow();
    Modules::useBonus = false;
    Modules::SetAllowHoverbike(true);
    numberLaneOld = numberLaneNew = 0;
    transform().setPosition({0.0f, jumpCableHeight, 0.0f});
    // Without this the return point would still lie on the bonus road, and a bounce would use its
    // old x.
    oldPointBefore = transform().position();
    checkFalling = true;
    ResetStatus();
    SetAniFalling();
    SetRigibodyNormal();
    AddForceHero(7.0f);
    // BonusTop hid the chaser; it comes back only if distanceEnemy is below 2, and UpdateFarEnemy
    // follows after timeFarEnemy.
    if (Modules::distanceEnemy < 2) {
        if (EnemyController* chaser = EnemyController::Main()) chaser->ShowMesh();
        Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    }
    ResetCameraFollow();
    if (TerrainController* track = TerrainController::current()) track->SetNewScene(-1);
    Modules::runAffterDownBonus = true;
    if (CameraController* cam = CameraController::Main())
        Modules::PlayAudioClipLoop(Modules::audioBackgrond, &cam->gameObject());
    if (vel::GameObject* panel = Modules::panelBGEffectBonus) {
        if (auto* a = panel->GetComponent<vel::Animator>()) a->SetTrigger("TriClose");
    }
    // Play resumes only after the hero, the track and the camera have been set up.
    Modules::statusGame = StatusGame::play;
    overBonusRoad = false;
}

// ============================================================ balloon ride

void HeroController::FlyBalloon() {
    checkFalling = false;
    ResetCameraFollow();
    speedFlying = numSpeedAct * speedBalloonFly;
    if (vel::Rigidbody* rb = body()) {
        // RunFlyBalloon writes the position itself, so physics must not move the body during the
        // ride.
        rb->setIsKinematic(true);
        rb->setUseGravity(false);
        rb->setInterpolation(false);
    }
    mesFlyBalloon = true;
    // isFlying means the balloon height has been reached, not that the ride has begun;
    // mesFlyBalloon marks that.
    isFlying = false;
    runTimeFlying = 0.0f;
}

// The ride timer runs only at the top, so the climb comes on top of it: 20 units at speed 10 with
// a timeFlying of 3 take about 5 seconds.
void HeroController::RunFlyBalloon() {
    if (!mesFlyBalloon) return;
    const float dt = vel::Time::deltaTime();
    const glm::vec3 p = transform().position();
    const float y = MoveTowards(p.y, balloonHeight, speedFlying * dt);
    transform().setPosition({p.x, y, 0.0f});
    if (y >= balloonHeight) {
        // Limits the scene change to the first frame at full height.
        if (!isFlying) {
            // The scene changes while the hero is up in the air.
            isFlying = true;
            if (TerrainController* track = TerrainController::current()) track->SetNewScene(-1);
        }
        runTimeFlying += dt;
        if (runTimeFlying >= timeFlying) SetFallBalloon();
    }
    // The camera tilts by itself during the ride to keep the hero in the picture.
}

// Ends the ride by gravity alone, with no downward push as after a jump, so the descent begins
// gently.
void HeroController::SetFallBalloon() {
    RemoveSpeedSlow();
    // Clearing mesFlyBalloon stops RunFlyBalloon, which would otherwise lift the hero back to
    // balloonHeight on the next frame.
    isFlying = mesFlyBalloon = false;
    checkFalling = true;
    SetRigibodyNormal();
    if (CameraController* cam = CameraController::Main()) {
        cam->ResetDeltaPoint();
        cam->ResetDeltaAngle();
    }
}

void HeroController::DestroyBalloon() {
    // The balloon may already have been destroyed elsewhere, so it is checked first. The pointer
    // is cleared either way, which makes a second call harmless.
    if (myHotAirBalloon && vel::GameObject::IsAlive(myHotAirBalloon)) vel::Destroy(myHotAirBalloon);
    myHotAirBalloon = nullptr;
}

}  // namespace vel
