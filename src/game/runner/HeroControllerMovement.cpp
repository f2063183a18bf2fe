// HeroController: swipe commands, lane changes, the roll and the bounce back into the old lane.
#include "game/runner/HeroController.hpp"

#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Physics.hpp"

namespace vel {

using detail::MoveTowards;
using detail::Playing;

// ============================================================ commands

void HeroController::MoveLeft(bool checkMoreMove) {
    if (!Playing()) return;
    // A swipe that comes too early is stored in addMoreMove, where 1 is left, 2 right, 3 up and 4
    // down. There is one slot, so the latest swipe replaces the earlier one; AutoControlLast
    // replays it.
    if (!doneBackHero || !doneMoveLeftRight) {
        if (checkMoreMove) addMoreMove = 1;
        return;
    }
    // Lanes are -1, 0 and 1. Outward swipes from the left lane are refused during the guide, the
    // bonus road and flight; otherwise MoveHero sets off towards lane -2.
    if (numberLaneOld < 0 && (Modules::gameGuide == "YES" || Modules::useBonus || InFlight()))
        return;
    // Each command advances the guide only at its own step, so it moves on in the order left,
    // right, up, down.
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 0) {
        ++Modules::stepGuide;
        const glm::vec3 arrow{0.0f, 0.0f, 180.0f};
        ShowGuide("playSwipeRight", &arrow, false);
    }
    Modules::PlayAudioClipFree(Modules::audioSwipeMove, false);
    MoveHero(true);
    SetAniMoveSide(true);
}

// Mirrors MoveLeft with queue code 2, the right lane as the edge and guide step 1.
void HeroController::MoveRight(bool checkMoreMove) {
    if (!Playing()) return;
    if (!doneBackHero || !doneMoveLeftRight) {
        if (checkMoreMove) addMoreMove = 2;
        return;
    }
    if (numberLaneOld > 0 && (Modules::gameGuide == "YES" || Modules::useBonus || InFlight()))
        return;
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 1) {
        ++Modules::stepGuide;
        const glm::vec3 arrow{0.0f, 0.0f, 270.0f};
        ShowGuide("playSwipeUp", &arrow, false);
    }
    Modules::PlayAudioClipFree(Modules::audioSwipeMove, false);
    MoveHero(false);
    SetAniMoveSide(false);
}

// An unfinished lane change does not block a jump, unlike in MoveLeft and MoveRight, so the hero
// can jump while moving sideways.
void HeroController::MoveUp(bool checkMoreMove) {
    if (!Playing()) return;
    if (!doneBackHero || !doneJumpHero || !CheckAniAllowJump()) {
        if (checkMoreMove) addMoreMove = 3;
        return;
    }
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 2) {
        ++Modules::stepGuide;
        const glm::vec3 arrow{0.0f, 0.0f, 90.0f};
        ShowGuide("playSwipeDown", &arrow, false);
    }
    Modules::PlayAudioClipFree(Modules::audioSwipeUp, false);
    JumpHero();
    SetAniJump();
    statusHero = StatusHero::jump;
}

// Works in mid-jump as well: the climb is cut off and the hero is pushed down into the roll. Only
// a bounce, a running roll or flight holds it back.
void HeroController::MoveDown(bool checkMoreMove) {
    if (!Playing()) return;
    if (!doneBackHero || isDown || InFlight()) {
        if (checkMoreMove) addMoreMove = 4;
        return;
    }
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 3) {
        ++Modules::stepGuide;
        ShowGuide("playUseHoverboard", nullptr, true);
    }
    Modules::PlayAudioClipFree(Modules::audioSwipeDown, false);
    SetRigibodyNormal();
    // Far stronger than the 7 used after a jump, so a roll started in the air brings the hero down
    // quickly.
    AddForceHero(20.0f);
    SetAniDown();
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        glm::vec3 p = t.localPosition();
        // Scale and position are both halved to keep the base in place: a box of height 2 centred
        // at 1 becomes height 1 centred at 0.5, still starting at 0. Working from the stored
        // originals keeps repeated rolls from shrinking it further.
        s.y = originScaleY * 0.5f;
        p.y = originPointY * 0.5f;
        t.setLocalScale(s);
        t.setLocalPosition(p);
    }
    mesStartJump = false;
    isDown = true;
    // The jump counts as finished without a landing, so MoveUp is no longer held back by it.
    doneJumpHero = true;
    addMoreMove = 0;
    // Rolling with the marker set gives up the lane change and sends the hero back at full
    // speedMoveBack, twice the speed used at the top of a jump.
    if (handleJumpSkisWall != 0) {
        GetCollWhenBack();
        if (doneBackHero) {
            BackHero(1.0f);
            doneMoveLeftRight = stopMoveLeftRight = true;
        }
    }
}

// ============================================================ lane change

void HeroController::MoveHero(bool moveLeft) {
    // With the marker set, 1 refuses another move left and 2 another move right. The opposite move
    // starts from the old lane: from lane -1 with marker 1, a swipe right leads to lane 0.
    if (handleJumpSkisWall != 0) {
        numberLaneNew = numberLaneOld;
        if (moveLeft && handleJumpSkisWall == 1) return;
        if (!moveLeft && handleJumpSkisWall == 2) return;
    }
    ResetDown(false, false);
    const int dir = moveLeft ? -1 : 1;
    speedMove = numSpeedAct * speedMoveLeftRight;
    ResetCameraFollow();
    const glm::vec3 p = transform().position();
    // Fixes the point a bounce returns to, before the hero leaves the lane.
    oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    numberLaneNew = numberLaneOld + dir;
    doneMoveLeftRight = false;
    // The sign of travel, which RunMoveHero needs to recognise arrival from either side.
    sightCheckMove = numberLaneNew < numberLaneOld ? -1 : 1;
    mesStartMove = true;
    stopMoveLeftRight = false;
    addMoreMove = 0;
}

void HeroController::MoveTowardX(float targetX, float maxStep) {
    const glm::vec3 p = transform().position();
    transform().setPosition({MoveTowards(p.x, targetX, maxStep), p.y, 0.0f});
}

// Does one frame of the lane change. Entering a fly scene or the bonus effect drops the move where
// it is, without the arrival steps.
void HeroController::RunMoveHero() {
    if (Modules::statusGame == StatusGame::flyScene ||
        Modules::statusGame == StatusGame::bonusEffect)
        mesStartMove = false;
    if (stopMoveLeftRight || !mesStartMove) return;
    const float targetX = moveLeftRight * static_cast<float>(numberLaneNew);
    MoveTowardX(targetX, speedMove * vel::Time::deltaTime());
    // Multiplying by the direction makes one test serve both ways. Going left to -3, the hero at
    // -2.5 gives 0.5 and moves on; at -3 it gives 0 and he has arrived.
    if ((targetX - transform().position().x) * static_cast<float>(sightCheckMove) <= 0.0f)
        SetDoneMoveLeftRight();
}

// numberLaneOld changes only on arrival, so a bounce at any earlier moment still targets the lane
// the hero came from.
void HeroController::SetDoneMoveLeftRight() {
    handleJumpSkisWall = 0;
    RemoveSpeedSlow();
    doneMoveLeftRight = true;
    mesStartMove = false;
    const glm::vec3 p = transform().position();
    transform().setPosition({moveLeftRight * static_cast<float>(numberLaneNew), p.y, 0.0f});
    numberLaneOld = numberLaneNew;
    oldPointBefore = transform().position();
    SetFallingAfterAction(true, false);
    // Comes last because a replayed swipe needs doneMoveLeftRight set and the new lane already
    // stored.
    AutoControlLast();
}

// Replays the stored swipe. Sideways ones are skipped at the edge, so a queued swipe does not
// leave the three lanes. Passing true lets a command that is still blocked stay queued.
void HeroController::AutoControlLast() {
    if (!Playing()) return;
    switch (addMoreMove) {
        case 1:
            if (numberLaneOld != -1) MoveLeft(true);
            break;
        case 2:
            if (numberLaneOld != 1) MoveRight(true);
            break;
        case 3:
            MoveUp(true);
            break;
        case 4:
            MoveDown(true);
            break;
        default:
            break;
    }
}

// ============================================================ roll

bool HeroController::ResetDown(bool addFore, bool checkDown) {
    // When the hero is not rolling nothing is touched, so a set handleJumpSkisWall survives the
    // call.
    if (!isDown) return false;
    handleJumpSkisWall = 0;
    RemoveSpeedSlow();
    // Must be cleared before SetFallingAfterAction, which refuses the falling animation while
    // isDown is set.
    isDown = false;
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        glm::vec3 p = t.localPosition();
        s.y = originScaleY;
        p.y = originPointY;
        t.setLocalScale(s);
        t.setLocalPosition(p);
    }
    return SetFallingAfterAction(addFore, checkDown);
}

// ============================================================ bounce back

void HeroController::BackHero(float timeMore) {
    RemoveForceHero(true);
    // Drops the lane he was heading for, so both lane numbers agree during the bounce.
    numberLaneNew = numberLaneOld;
    // Despite its name timeMore scales speed, not time: 0.5 makes the way back take twice as long.
    speedBack = numSpeedAct * speedMoveBack * timeMore;
    sightCheckBack = oldPointBefore.x < transform().position().x ? -1 : 1;
    doneBackHero = false;
    if (vel::Rigidbody* rb = body()) {
        rb->setIsKinematic(false);
        // With gravity off and the velocity cleared, the body does not drop while RunBackHero
        // slides it sideways; SetDoneBackHero restores gravity.
        rb->setUseGravity(false);
        rb->setInterpolation(true);
    }
    mesStartMove = false;
    mesStartBack = true;
}

// Requests during a running bounce are ignored, so the first one keeps its speed and direction.
void HeroController::HandleBackHero(float timeMore) {
    if (!doneBackHero) return;
    BackHero(timeMore);
    doneMoveLeftRight = stopMoveLeftRight = true;
}

void HeroController::RunBackHero() {
    if (Modules::statusGame == StatusGame::flyScene) {
        mesStartBack = false;
        return;
    }
    if (!mesStartBack) return;
    if (!listCollCheck.empty()) {
        const glm::vec3 p = transform().position();
        // Empty entries and colliders no longer in the world are passed over, and only the first
        // one containing the hero's position is handled.
        for (vel::Collider* c : listCollCheck) {
            if (!c || !c->inWorld() || !c->bounds().Contains(p)) continue;
            // Pushed back into an obstacle on the way home.
            if (Modules::useSkis) {
                RebornSkis();
            } else {
                ColliderWithBarrier(TypeFalling::backScene);
                mesStartBack = false;
            }
            break;
        }
        // Read again because handling the obstacle can end the bounce; moving on would then carry
        // the hero further back.
        if (!mesStartBack) return;
    }
    MoveTowardX(oldPointBefore.x, speedBack * vel::Time::deltaTime());
    if ((oldPointBefore.x - transform().position().x) * static_cast<float>(sightCheckBack) <= 0.0f)
        SetDoneBackHero();
}

// The flags are cleared before the early return, so commands are accepted again even in flight.
// The snap to the lane, gravity and the push are left out there because the ride controls the
// height.
void HeroController::SetDoneBackHero() {
    RemoveSpeedSlow();
    doneBackHero = true;
    mesStartBack = false;
    handleJumpSkisWall = 0;
    const StatusGame s = Modules::statusGame;
    if (s == StatusGame::flyScene || s == StatusGame::bonusEffect || InFlight()) return;
    const glm::vec3 p = transform().position();
    transform().setPosition({oldPointBefore.x, p.y, 0.0f});
    SetRigibodyNormal();
    if (Playing() && typeAniRun == TypeAniRun::runNormal) SetAniSeeSide();
    AddForceHero(7.0f);
}

}  // namespace vel
