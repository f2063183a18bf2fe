// HeroController: jumps and flight climbs, the hover at the top, falls, ground tests, body modes.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Physics.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

using detail::kUp;
using detail::MoveTowards;

namespace {

const glm::vec3 kDown{0.0f, -1.0f, 0.0f};

}  // namespace

// ============================================================ jump and hover

void HeroController::JumpHero() {
    // Only prepares the climb: the branches below pick speedJump and maxHeightJump, and
    // RunJumpHero then moves the hero for as long as mesStartJump is set.
    RemoveForceHero(true);
    // Must come before the body setup further down. Ending a roll can go through
    // SetRigibodyNormal, which turns gravity back on, and the climb needs it off.
    ResetDown(false, false);
    checkFalling = false;
    const glm::vec3 p = transform().position();
    // The return point is refreshed only when no lane change, jump or bounce is under way. A jump
    // in the middle of a lane change keeps the point MoveHero stored, so a later bounce still
    // leads to the old lane.
    if (doneMoveLeftRight && doneJumpHero && doneBackHero)
        oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    vel::Rigidbody* rb = body();
    bool kinematic = false;
    countTimeFallNormal = 0.0f;
    timeLerpJump = 1.0f;
    speedJump = numSpeedAct * speedJumpNormal;
    // Normal and power jumps rise relative to the take-off height, the other modes to a fixed
    // height. From y 2 with jumpNormalHeight 5 the top is 7.
    maxHeightJump = p.y + jumpNormalHeight;

    // The first matching mode wins, so entering the bonus road overrides an active item.
    // overBonusRoad excludes the way back out, which uses the same game status.
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
        speedJump = numSpeedAct * speedJumpBonus;
        maxHeightJump = jumpBonusHeight;
        timeLerpJump = 0.02f;
        kinematic = true;
        Modules::startBonusRoad = false;
        if (vel::GameObject* panel = Modules::panelBGEffectBonus) {
            panel->SetActive(true);
            if (auto* a = panel->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
        }
    } else if (Modules::useJumper) {
        speedJump = numSpeedAct * speedJumpJumper;
        maxHeightJump = jumpJumperHeight;
        timeLerpJump = 0.03f;
        kinematic = true;
        countTimeFallJumper = 0.0f;
        Modules::PlayAudioClipFree(Modules::audioTrapoline, false);
    } else if (Modules::useRocket) {
        speedJump = numSpeedAct * speedJumpRocket;
        maxHeightJump = jumpRocketHeight;
        timeLerpJump = 0.02f;
        kinematic = true;
        Modules::PlayAudioClipFree(Modules::audioRocket, false);
    } else if (Modules::useCable) {
        speedJump = numSpeedAct * speedJumpCable;
        maxHeightJump = jumpCableHeight;
        timeLerpJump = 0.02f;
        kinematic = true;
        Modules::PlayAudioClipFree(Modules::audioCable, false);
    } else if (Modules::usePower) {
        countTimeFallPower = 0.0f;
        // Under a low bridge a power jump would hit the underside: it stays a normal one.
        vel::RaycastHit hit;
        // The hit height is compared with the top of the power jump plus a 3.6 margin. From y 0
        // with jumpPowerHeight 10, a surface at 13 blocks the jump and one at 14 does not.
        const bool blocked = vel::Physics::Raycast(RayOrigin(), kUp, hit) &&
                             hit.point.y <= p.y + jumpPowerHeight + 3.6f;
        if (!blocked) {
            speedJump = numSpeedAct * speedJumpPower;
            maxHeightJump = p.y + jumpPowerHeight;
        }
    }
    if (rb) {
        rb->setIsKinematic(kinematic);
        // Gravity is off in every mode because RunJumpHero writes the height itself;
        // SetRigibodyNormal turns it back on for the fall.
        rb->setUseGravity(false);
        rb->setInterpolation(false);
    }
    doneJumpHero = false;
    // A command queued before the jump is dropped, so AutoControlLast cannot replay it afterwards.
    addMoreMove = 0;
    mesStartJump = true;
    timeBeginJump = 1.0f;
    // In flight the factor is scaled by the current height, the same product RunJumpHero works out
    // again on each climbing frame of a ride.
    SetCameraFollow(InFlight() ? timeLerpJump * p.y : timeLerpJump);
}

// Does one frame of the climb. At the top it keeps calling SetFallJumpHero every frame until that
// clears mesStartJump, and this repetition is what makes the hover last.
void HeroController::RunJumpHero() {
    if (Modules::statusGame == StatusGame::flyScene) {
        mesStartJump = false;
        return;
    }
    if (!mesStartJump) return;
    // Per frame on purpose: the rise slows over 50 frames, whatever their length.
    timeBeginJump = std::min(timeBeginJump + 0.01f, 1.5f);
    const glm::vec3 p = transform().position();
    // The divisor grows from 1 to 1.5, so the climb slows to two thirds of its speed: a speedJump
    // of 30 ends at 20.
    const float newY =
        MoveTowards(p.y, maxHeightJump, speedJump / timeBeginJump * vel::Time::deltaTime());
    transform().setPosition({p.x, newY, 0.0f});
    if (maxHeightJump - newY <= 0.0f) {
        SetFallJumpHero();
        return;
    }
    if ((Modules::useJumper && newY < jumpJumperHeight) ||
        (Modules::useRocket && newY < jumpRocketHeight) ||
        (Modules::useCable && newY < jumpCableHeight)) {
        if (CameraController* cam = CameraController::Main()) {
            cam->timeFollow = timeLerpJump * newY;
            // The extra tilt fades by 70 per second and stops at 0, so a tilt of 35 is gone after
            // half a second.
            cam->deltaAngle.x = std::max(0.0f, cam->deltaAngle.x - 70.0f * vel::Time::deltaTime());
        }
    }
}

// Runs on every frame spent at the top. Each early return leaves mesStartJump set, which means the
// hero hovers for another frame; only the code after the timers starts the fall.
void HeroController::SetFallJumpHero() {
    // The marker is cleared first, so the next frame passes this branch and goes on to the hover
    // timers.
    if (handleJumpSkisWall != 0) {
        handleJumpSkisWall = 0;
        GetCollWhenBack();
        // A bounce that is already running keeps its own speed and direction. The new one runs at
        // half of speedMoveBack.
        if (doneBackHero) {
            BackHero(0.5f);
            doneMoveLeftRight = stopMoveLeftRight = true;
        }
        return;
    }
    RemoveSpeedSlow();
    // A rocket or cable ride holds the hero at flight height while its timer runs.
    if (PanelShowUseItem::Find(TypeItems::jetpack) || PanelShowUseItem::Find(TypeItems::hoverbike))
        return;
    const float dt = vel::Time::deltaTime();
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
        // The jump into a bonus scene waits at the top for the bonus scene to decide;
        // once play resumes the hero drops without a hover.
        BonusTop();
        if (Modules::statusGame != StatusGame::play) return;
    } else if (Modules::useJumper) {
        if (countTimeFallJumper < timeFallJumper) {
            countTimeFallJumper += dt;
            return;
        }
    } else if (Modules::usePower) {
        if (countTimeFallPower < timeFallPower) {
            countTimeFallPower += dt;
            return;
        }
    }
    // Paths that get past the checks above wait here too, so the times add up: a jumper hover of 2
    // seconds and a timeFallNormal of 0.1 give about 2.1 seconds.
    if (countTimeFallNormal < timeFallNormal) {
        countTimeFallNormal += dt;
        return;
    }
    checkFalling = true;
    mesStartJump = false;
    // The body has to be dynamic again before AddForceHero, because a kinematic body does not
    // respond to forces.
    SetRigibodyNormal();
    const glm::vec3 p = transform().position();
    oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    AddForceHero(7.0f);
    // Stays true only when one of the three rides is ended below, since those are the jumps whose
    // climb steers the camera every frame.
    bool flight = true;
    if (Modules::useJumper)
        RemoveJumperItem(true);
    else if (Modules::useRocket)
        RemoveRocketItem(true);
    else if (Modules::useCable)
        RemoveCableItem(true);
    else
        flight = false;
    if (flight) ResetCameraFollow();
}

// ============================================================ falls, landing, ground tests

void HeroController::HandleOnTerrain() {
    // Closes the jump on landing: doneJumpHero lets MoveUp accept a new jump, and clearing
    // mesStartJump stops a climb still in progress. The return point uses the lane centre, not the
    // hero's actual x.
    const glm::vec3 p = transform().position();
    oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    doneJumpHero = true;
    checkFalling = false;
    mesStartJump = false;
    ResetCameraFollow();
    statusHero = StatusHero::run;
}

bool HeroController::CheckNearGround(float heightCheck) const {
    vel::RaycastHit hit;
    const glm::vec3 origin = RayOrigin();
    // With nothing below, the hero counts as near the ground, so a gap in the colliders does not
    // start the falling animation.
    if (!vel::Physics::Raycast(origin, kDown, hit)) return true;
    // The distance runs from the ray origin, not from the feet. An origin at 3 and a hit at -1
    // give 4, which is near for a limit of 5.5.
    return std::fabs(hit.point.y - origin.y) <= heightCheck;
}

// Gives the body back to physics after a move or roll. The result is true only if the falling
// animation was started; gravity and the optional push are applied even when it is false.
bool HeroController::SetFallingAfterAction(bool addFore, bool checkDown) {
    const StatusGame s = Modules::statusGame;
    if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || InFlight() || !doneJumpHero)
        return false;
    SetRigibodyNormal();
    if (addFore) AddForceHero(7.0f);
    if (checkDown && !CheckNearGround(5.5f) && !isDown) {
        checkFalling = true;
        SetAniFalling();
        return true;
    }
    return false;
}

float HeroController::GetGroundNear() const {
    // The probe runs down the centre of the middle lane, whichever lane the hero is in.
    glm::vec3 origin{0.0f, RayOrigin().y, 0.0f};
    const int terrain = vel::Layers::NameToLayer("QZR-Terrain");
    // Looks through at most six stacked surfaces; 0 is the answer when none of them counts as
    // ground.
    for (int i = 0; i < 6; ++i) {
        vel::RaycastHit hit;
        if (!vel::Physics::Raycast(origin, kDown, hit)) return 0.0f;
        const auto* bi =
            hit.gameObject ? hit.gameObject->GetComponent<BarrierInformation>() : nullptr;
        // Ground is either the terrain layer without barrier data, or a barrier on any layer that
        // is marked neverDestroy.
        const bool ground = hit.gameObject && ((hit.gameObject->layer() == terrain && !bi) ||
                                               (bi && bi->neverDestroy));
        if (ground) return hit.point.y;
        // Restarts just below the rejected surface so that the next ray does not meet it again: a
        // hit at 4 continues from 3.9.
        origin = {0.0f, hit.point.y - 0.1f, 0.0f};
    }
    return 0.0f;
}

// ============================================================ rigid-body modes

void HeroController::RemoveForceHero(bool sleep) {
    vel::Rigidbody* rb = body();
    if (!rb) return;
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
    if (sleep) rb->Sleep();
}

// Replaces the current velocity instead of adding to it, so repeated pushes do not build up. With
// value 7, speedGame 2 and numSpeedAct 1 the hero goes down at 14, whatever his mass.
void HeroController::AddForceHero(float value) {
    RemoveForceHero(false);
    vel::Rigidbody* rb = body();
    if (!rb) return;
    rb->AddForce({0.0f, -value * Modules::speedGame * numSpeedAct, 0.0f},
                 vel::ForceMode::VelocityChange);
    // JumpHero and BackHero put the body to sleep, so it is woken for the push to take effect.
    rb->WakeUp();
}

// Undoes the body settings made by JumpHero, BackHero and FlyBalloon. Velocity is left alone;
// callers that want a push add it afterwards.
void HeroController::SetRigibodyNormal() {
    vel::Rigidbody* rb = body();
    if (!rb) return;
    if (rb->isKinematic()) rb->setIsKinematic(false);
    rb->setUseGravity(true);
    rb->setInterpolation(true);
}

}  // namespace vel
