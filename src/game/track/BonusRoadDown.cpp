// Bonus road piece: dip, spring-back, pause, drop.
#include "game/track/BonusRoadDown.hpp"

#include "game/state/RunRandom.hpp"
#include "game/track/ArmingRules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collision.hpp"

namespace vel {

BonusRoadDown::BonusRoadDown() {
    RegisterCall("StartTrap", &BonusRoadDown::StartTrap);
}

vel::Transform& BonusRoadDown::Piece() const {
    return (parentTran ? parentTran : &gameObject())->transform();
}

void BonusRoadDown::Awake() {
    home_ = Piece().localPosition();
}

void BonusRoadDown::OnEnable() {
    // Each placement of the road gives the piece one fresh chance, back in its place:
    // a piece that dropped away last time must be there to land on again.
    Piece().setLocalPosition(home_);
    statusRun = false;
    CancelInvoke("StartTrap");
    runStart = runEnd = runTrap = 0.0f;
    startRunStart = startRunEnd = startRunTrap = false;
}

void BonusRoadDown::OnCollisionEnter(const vel::Collision& collision) {
    if (statusRun) return;
    // The roll is spent by any touch; only the hero sets the piece off.
    const bool roll = ArmingRules::Roll(percentPlay);
    if (!roll || !collision.gameObject) return;
    if (collision.gameObject->layer() != vel::Layers::NameToLayer("QZR-Hero")) return;
    runStart = 0.0f;
    statusRun = true;
    startRunStart = true;
}

void BonusRoadDown::MoveDown(float dy) {
    vel::Transform& t = Piece();
    glm::vec3 p = t.position();
    p.y -= dy;
    t.setPosition(p);
}

void BonusRoadDown::Update() {
    const float dt = vel::Time::deltaTime();
    if (startRunStart) {
        if (runStart >= timeDownStart) {
            startRunStart = false;
            runEnd = 0.0f;
            startRunEnd = true;
        } else {
            MoveDown(speedDownStart * dt);
            runStart += dt;
        }
    } else if (startRunEnd) {
        if (runEnd >= timeDownEnd) {
            startRunEnd = false;
            Invoke("StartTrap", RunRandom::Track().Range(timeFall.x, timeFall.y));
        } else {
            MoveDown(-speedDownEnd * dt);
            runEnd += dt;
        }
    } else if (startRunTrap) {
        if (runTrap >= timeDownTrap) {
            startRunTrap = false;
        } else {
            MoveDown(speedDownTrap * dt);
            runTrap += dt;
        }
    }
}

void BonusRoadDown::StartTrap() {
    startRunTrap = true;
    runTrap = 0.0f;
}

void BonusRoadDown::RemapReferences(const vel::CloneMap& map) {
    parentTran = map.Map(parentTran);
}

}  // namespace vel
