// HeroController: movement, landing and contact handling, clip selection, the hoverboard
// call and the dump of the running character.
#include "game/runner/HeroController.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/runner/CameraController.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/runner/PlaySparksSkis.hpp"
#include "game/runner/RunEffects.hpp"
#include "game/state/Modules.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TrackClearing.hpp"
#include "game/state/RunRandom.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

constexpr const char* kArea = "Hero";
const glm::vec3 kDown{0.0f, -1.0f, 0.0f};
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

bool Playing() {
    return Modules::statusGame == StatusGame::play;
}

float MoveTowards(float current, float target, float maxStep) {
    const float d = target - current;
    if (std::fabs(d) <= maxStep) return target;
    return current + (d > 0.0f ? maxStep : -maxStep);
}

vel::Json Vec(const glm::vec3& v) {
    return vel::Json::array({v.x, v.y, v.z});
}

}  // namespace

HeroController* MainHero() {
    vel::GameObject* g = Modules::mainCharacter;
    if (!g || !vel::GameObject::IsAlive(g)) return nullptr;
    return g->GetComponent<HeroController>();
}

// ============================================================ start-up and display copies

HeroController::HeroController() {
    RegisterCalls();
}

HeroController::HeroController(const HeroController& other) = default;

void HeroController::RegisterCalls() {
    RegisterCall("UpdateFarEnemy", &HeroController::UpdateFarEnemy);
    RegisterCall("CheckCeintBlock", &HeroController::CheckCeintBlock);
    RegisterCall("ShowBoxSaveMe", &HeroController::ShowBoxSaveMe);
    RegisterCall("SetBackObjectFollow", &HeroController::SetBackObjectFollow);
    RegisterCall("RemoveGuide", &HeroController::RemoveGuide);
    RegisterCall("UpdateXPoint", &HeroController::UpdateXPoint);
    RegisterCall("AudoHideChallenge", &HeroController::AudoHideChallenge);
    RegisterCall("CheckEffectBonusDone", &HeroController::CheckEffectBonusDone);
    RegisterCall("DestroyBalloon", &HeroController::DestroyBalloon);
}

void HeroController::RemapReferences(const vel::CloneMap& map) {
    pointCheckRay = map.Map(pointCheckRay);
    myCollider = map.Map(myCollider);
    aniHero = map.Map(aniHero);
    skisHide = map.Map(skisHide);
    skisNow = map.Map(skisNow);
    myHotAirBalloon = map.Map(myHotAirBalloon);
    itemCamera = map.Map(itemCamera);
    crashBarrier = map.Map(crashBarrier);
    for (auto*& g : listObjectHide) g = map.Map(g);
}

void HeroController::Awake() {
    if (!aniHero) aniHero = gameObject().GetComponent<vel::Animation>();
    // Every flight rises to the track's flight height, where the airborne coins are laid.
    jumpRocketHeight = CreatePoolTerrains::FlightHeight(jumpRocketHeight);
    jumpJumperHeight = CreatePoolTerrains::FlightHeight(jumpJumperHeight);
    jumpCableHeight = CreatePoolTerrains::FlightHeight(jumpCableHeight);
    if (myCollider) {
        const vel::Transform& t = myCollider->transform();
        originScaleY = t.localScale().y;
        originScaleX = t.localScale().x;
        originPointY = t.localPosition().y;
    }
}

void HeroController::SetupShowMenu(int indexValue) {
    onlyShowMenu = indexValue;
    if (onlyShowMenu > 0) {
        if (auto* rb = gameObject().GetComponent<vel::Rigidbody>()) vel::Destroy(rb);
        if (myCollider) {
            for (vel::Collider* c : myCollider->GetComponents<vel::Collider>()) vel::Destroy(c);
        }
    }
    if (onlyShowMenu > 1) {
        if (auto* shadow = gameObject().GetComponentInChildren<vel::BlobShadow>(true))
            vel::Destroy(shadow);
    }
}

vel::Rigidbody* HeroController::body() const {
    if (onlyShowMenu > 0) return nullptr;
    return gameObject().GetComponent<vel::Rigidbody>();
}

bool HeroController::InFlight() const {
    return Modules::useJumper || Modules::useRocket || Modules::useCable;
}

glm::vec3 HeroController::RayOrigin() const {
    return pointCheckRay ? pointCheckRay->transform().position() : transform().position();
}

void HeroController::ResetCameraFollow() const {
    if (CameraController* cam = CameraController::Main()) cam->ResetTimeFollow();
}

void HeroController::SetCameraFollow(float time) const {
    if (CameraController* cam = CameraController::Main()) cam->timeFollow = time;
}

void HeroController::ResetCameraPitch() const {
    if (CameraController* cam = CameraController::Main()) cam->ResetDeltaAngle();
}

// ============================================================ per-frame step

void HeroController::Update() {
    if (onlyShowMenu >= 1 || Modules::statusGame == StatusGame::stop) return;
    ReturnRunBasic();
    RunMoveHero();
    RunJumpHero();
    RunBackHero();
    if (mesFlyBalloon) RunFlyBalloon();
    if (vel::Rigidbody* rb = body(); rb && rb->IsSleeping()) rb->WakeUp();
    if (!Playing()) return;
    const glm::vec3 p = transform().position();
    // Falling off the bonus road ends it; the run goes on.
    if (Modules::useBonus && p.y < -5.0f) {
        SetDownBonusRoad(0);
        return;
    }
    if (p.y < -50.0f || p.x > 10.0f || p.x < -10.0f) FellOutOfWorld();
}

void HeroController::FellOutOfWorld() {
    const glm::vec3 p = transform().position();
    vel::log::Info(kArea, "hero left the world at ({}, {}); it ends as a crash", p.x, p.y);
    // Back on the road in the last lane, so the continue offer shows the hero where the
    // run was and a continue starts from the track, not from the void.
    const int lane = std::clamp(numberLaneOld, -1, 1);
    numberLaneOld = numberLaneNew = lane;
    RemoveForceHero(true);
    transform().setPosition({moveLeftRight * static_cast<float>(lane), 0.0f, 0.0f});
    oldPointBefore = transform().position();
    ColliderWithBarrier(TypeFalling::front);
}

// ============================================================ commands

void HeroController::MoveLeft(bool checkMoreMove) {
    if (!Playing()) return;
    if (!doneBackHero || !doneMoveLeftRight) {
        if (checkMoreMove) addMoreMove = 1;
        return;
    }
    if (numberLaneOld < 0 && (Modules::gameGuide == "YES" || Modules::useBonus || InFlight()))
        return;
    if (Modules::gameGuide == "YES" && Modules::stepGuide == 0) {
        ++Modules::stepGuide;
        const glm::vec3 arrow{0.0f, 0.0f, 180.0f};
        ShowGuide("playSwipeRight", &arrow, false);
    }
    Modules::PlayAudioClipFree(Modules::audioSwipeMove, false);
    MoveHero(true);
    SetAniMoveSide(true);
}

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
    AddForceHero(20.0f);
    SetAniDown();
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        glm::vec3 p = t.localPosition();
        s.y = originScaleY * 0.5f;
        p.y = originPointY * 0.5f;
        t.setLocalScale(s);
        t.setLocalPosition(p);
    }
    mesStartJump = false;
    isDown = true;
    doneJumpHero = true;
    addMoreMove = 0;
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
    oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    numberLaneNew = numberLaneOld + dir;
    doneMoveLeftRight = false;
    sightCheckMove = numberLaneNew < numberLaneOld ? -1 : 1;
    mesStartMove = true;
    stopMoveLeftRight = false;
    addMoreMove = 0;
}

void HeroController::MoveTowardX(float targetX, float maxStep) {
    const glm::vec3 p = transform().position();
    transform().setPosition({MoveTowards(p.x, targetX, maxStep), p.y, 0.0f});
}

void HeroController::RunMoveHero() {
    if (Modules::statusGame == StatusGame::flyScene ||
        Modules::statusGame == StatusGame::bonusEffect)
        mesStartMove = false;
    if (stopMoveLeftRight || !mesStartMove) return;
    const float targetX = moveLeftRight * static_cast<float>(numberLaneNew);
    MoveTowardX(targetX, speedMove * vel::Time::deltaTime());
    if ((targetX - transform().position().x) * static_cast<float>(sightCheckMove) <= 0.0f)
        SetDoneMoveLeftRight();
}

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
    AutoControlLast();
}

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

// ============================================================ jump and hover

void HeroController::JumpHero() {
    RemoveForceHero(true);
    ResetDown(false, false);
    checkFalling = false;
    const glm::vec3 p = transform().position();
    if (doneMoveLeftRight && doneJumpHero && doneBackHero)
        oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    vel::Rigidbody* rb = body();
    bool kinematic = false;
    countTimeFallNormal = 0.0f;
    timeLerpJump = 1.0f;
    speedJump = numSpeedAct * speedJumpNormal;
    maxHeightJump = p.y + jumpNormalHeight;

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
        const bool blocked = vel::Physics::Raycast(RayOrigin(), kUp, hit) &&
                             hit.point.y <= p.y + jumpPowerHeight + 3.6f;
        if (!blocked) {
            speedJump = numSpeedAct * speedJumpPower;
            maxHeightJump = p.y + jumpPowerHeight;
        }
    }
    if (rb) {
        rb->setIsKinematic(kinematic);
        rb->setUseGravity(false);
        rb->setInterpolation(false);
    }
    doneJumpHero = false;
    addMoreMove = 0;
    mesStartJump = true;
    timeBeginJump = 1.0f;
    SetCameraFollow(InFlight() ? timeLerpJump * p.y : timeLerpJump);
}

void HeroController::RunJumpHero() {
    if (Modules::statusGame == StatusGame::flyScene) {
        mesStartJump = false;
        return;
    }
    if (!mesStartJump) return;
    // Per frame on purpose: the rise slows over 50 frames, whatever their length.
    timeBeginJump = std::min(timeBeginJump + 0.01f, 1.5f);
    const glm::vec3 p = transform().position();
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
            cam->deltaAngle.x = std::max(0.0f, cam->deltaAngle.x - 70.0f * vel::Time::deltaTime());
        }
    }
}

void HeroController::SetFallJumpHero() {
    if (handleJumpSkisWall != 0) {
        handleJumpSkisWall = 0;
        GetCollWhenBack();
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
    if (countTimeFallNormal < timeFallNormal) {
        countTimeFallNormal += dt;
        return;
    }
    checkFalling = true;
    mesStartJump = false;
    SetRigibodyNormal();
    const glm::vec3 p = transform().position();
    oldPointBefore = {moveLeftRight * static_cast<float>(numberLaneOld), p.y, 0.0f};
    AddForceHero(7.0f);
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
    if (!vel::Physics::Raycast(origin, kDown, hit)) return true;
    return std::fabs(hit.point.y - origin.y) <= heightCheck;
}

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
    glm::vec3 origin{0.0f, RayOrigin().y, 0.0f};
    const int terrain = vel::Layers::NameToLayer("QZR-Terrain");
    for (int i = 0; i < 6; ++i) {
        vel::RaycastHit hit;
        if (!vel::Physics::Raycast(origin, kDown, hit)) return 0.0f;
        const auto* bi =
            hit.gameObject ? hit.gameObject->GetComponent<BarrierInformation>() : nullptr;
        const bool ground = hit.gameObject && ((hit.gameObject->layer() == terrain && !bi) ||
                                               (bi && bi->neverDestroy));
        if (ground) return hit.point.y;
        origin = {0.0f, hit.point.y - 0.1f, 0.0f};
    }
    return 0.0f;
}

// ============================================================ roll

bool HeroController::ResetDown(bool addFore, bool checkDown) {
    if (!isDown) return false;
    handleJumpSkisWall = 0;
    RemoveSpeedSlow();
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
    numberLaneNew = numberLaneOld;
    speedBack = numSpeedAct * speedMoveBack * timeMore;
    sightCheckBack = oldPointBefore.x < transform().position().x ? -1 : 1;
    doneBackHero = false;
    if (vel::Rigidbody* rb = body()) {
        rb->setIsKinematic(false);
        rb->setUseGravity(false);
        rb->setInterpolation(true);
    }
    mesStartMove = false;
    mesStartBack = true;
}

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
        if (!mesStartBack) return;
    }
    MoveTowardX(oldPointBefore.x, speedBack * vel::Time::deltaTime());
    if ((oldPointBefore.x - transform().position().x) * static_cast<float>(sightCheckBack) <= 0.0f)
        SetDoneBackHero();
}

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

// ============================================================ restart and placement

void HeroController::ResetStatus() {
    doneMoveLeftRight = true;
    mesStartMove = false;
    mesStartJump = false;
    doneJumpHero = true;
    mesStartBack = false;
    doneBackHero = true;
}

void HeroController::ReStart() {
    if (onlyShowMenu >= 1) return;
    ResetCameraFollow();
    // A continue after a crash in the air starts with the camera of a normal run.
    if (CameraController* cam = CameraController::Main()) {
        cam->ResetDeltaPoint();
        cam->ResetDeltaAngle();
    }
    ResetStatus();
    ResetDown(false, false);
    numberLaneOld = numberLaneNew = 0;
    handleJumpSkisWall = 0;
    addMoreMove = 0;
    const glm::vec3 p = transform().position();
    transform().setPosition({0.0f, p.y, 0.0f});
    oldPointBefore = transform().position();
    overBonusRoad = false;
    checkFalling = false;
    crashBarrier = nullptr;
    AddForceHero(7.0f);
    typeAniRun = TypeAniRun::runNormal;
    statusHero = StatusHero::run;
    CallAniNew(aniRunNormal, TypeAniRun::runNormal, true, 0.5f, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
    CancelInvoke();
    Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    InvokeRepeating("CheckCeintBlock", 0.5f, 0.5f);
}

void HeroController::SetLaneFollowItem(float pointItems) {
    const float r = std::nearbyint(pointItems);  // halves to even (default rounding mode)
    const int lane = r < -1.0f ? -1 : (r > 1.0f ? 1 : 0);
    numberLaneOld = numberLaneNew = lane;
    const glm::vec3 p = transform().position();
    transform().setPosition({moveLeftRight * static_cast<float>(lane), p.y, 0.0f});
    oldPointBefore = transform().position();
}

// ============================================================ rigid-body modes

void HeroController::RemoveForceHero(bool sleep) {
    vel::Rigidbody* rb = body();
    if (!rb) return;
    rb->setVelocity(glm::vec3(0.0f));
    rb->setAngularVelocity(glm::vec3(0.0f));
    if (sleep) rb->Sleep();
}

void HeroController::AddForceHero(float value) {
    RemoveForceHero(false);
    vel::Rigidbody* rb = body();
    if (!rb) return;
    rb->AddForce({0.0f, -value * Modules::speedGame * numSpeedAct, 0.0f},
                 vel::ForceMode::VelocityChange);
    rb->WakeUp();
}

void HeroController::SetRigibodyNormal() {
    vel::Rigidbody* rb = body();
    if (!rb) return;
    if (rb->isKinematic()) rb->setIsKinematic(false);
    rb->setUseGravity(true);
    rb->setInterpolation(true);
}

// ============================================================ contacts

TypeCollider HeroController::ClassifyContact(const vel::GameObject& other, const glm::vec3* point,
                                             const BarrierInformation* bi) const {
    TypeCollider type = TypeCollider::front;
    const vel::Transform& ot = other.transform();
    const glm::vec3 objPos = ot.position();
    const bool inOldLane = std::fabs(objPos.x - oldPointBefore.x) < 1.5f;
    if (point) {
        const glm::vec3 local = myCollider ? myCollider->transform().InverseTransformPoint(*point)
                                           : transform().InverseTransformPoint(*point);
        if (local.y < (isDown ? -0.1f : -0.4f)) {
            type = TypeCollider::bottom;
            // A contact well below a barrier's top is its face, not its roof.
            if (bi && bi->typeBarrier != TypeBarrier::neverFall &&
                point->y < objPos.y + ot.localScale().y * 0.5f - 1.5f)
                type = TypeCollider::front;
        } else if (local.x < -0.05f || local.x > 0.05f) {
            type = local.x < 0.0f ? TypeCollider::left : TypeCollider::right;
            // Something in the lane being left is run into, not brushed.
            if (inOldLane) type = TypeCollider::front;
        } else {
            type = TypeCollider::front;
            if (objPos.z < transform().position().z)
                type = TypeCollider::bottom;
            else if (bi && bi->typeBarrier == TypeBarrier::neverFall && inOldLane)
                type = TypeCollider::bottom;
        }
    }
    if (!bi) return type;
    if (bi->typeBarrier == TypeBarrier::slowSpeed) return TypeCollider::slower;
    if (bi->typeBarrier == TypeBarrier::alwaysFall) type = TypeCollider::front;
    if (type == TypeCollider::front || type == TypeCollider::bottom) {
        if (bi->isWallLeft) return TypeCollider::left;
        if (bi->isWallRight) return TypeCollider::right;
    }
    return type;
}

void HeroController::OnCollisionEnter(const vel::Collision& collision) {
    if (onlyShowMenu >= 1 || !collision.gameObject) return;
    const vel::GameObject* id = collision.gameObject;
    const StatusGame s = Modules::statusGame;
    if (s != StatusGame::play && s != StatusGame::flyScene) {
        checkEnterExitCol = id;
        return;
    }
    doneJumpHero = true;
    if (s != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;
    const auto* bi = id->GetComponent<BarrierInformation>();
    const glm::vec3* point =
        collision.contacts.empty() ? nullptr : &collision.contacts.back().point;
    typeCollider = ClassifyContact(*id, point, bi);
    if (typeCollider == TypeCollider::bottom) checkEnterExitCol = id;
    if (InFlight()) return;

    switch (typeCollider) {
        case TypeCollider::bottom:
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
            if (!doneBackHero) {
                if (Modules::useSkis)
                    RebornSkis();
                else
                    ColliderWithBarrier(TypeFalling::backScene);
                return;
            }
            if (handleJumpSkisWall != 0) return;
            const bool left = typeCollider == TypeCollider::left;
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
            ColliderObjectSlowSpeed();
            GetCollWhenBack();
            if (doneBackHero) {
                BackHero(1.0f);
                doneMoveLeftRight = stopMoveLeftRight = true;
            }
            return;
        }
        case TypeCollider::front:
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
        case TypeCollider::top:
            return;
    }
}

void HeroController::OnCollisionExit(const vel::Collision& collision) {
    if (onlyShowMenu >= 1 || !Playing()) return;
    if (collision.gameObject != checkEnterExitCol) return;
    if (!doneMoveLeftRight || mesStartJump || !doneBackHero) return;
    // Ran off the edge of what the hero stood on.
    SetRigibodyNormal();
    AddForceHero(7.0f);
    if (!isDown && !CheckNearGround(5.5f)) {
        checkFalling = true;
        SetAniFalling();
        if (CameraController* cam = CameraController::Main())
            cam->timeFollow = cam->originTimeFollow;
    }
}

void HeroController::GetCollWhenBack() {
    listCollCheck.clear();
    const int barrier = vel::Layers::NameToLayer("QZR-Barrier");
    if (barrier < 0) return;
    for (vel::Collider* c :
         vel::Physics::OverlapSphere(transform().position(), 15.0f, 1u << barrier))
        listCollCheck.push_back(c);
}

void HeroController::RemoveSpeedSlow() {
    if (Modules::speedAddMoreUse < 1.0f) Modules::speedAddMoreUse = 1.0f;
}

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
        RunEffects::Stumble();
        Modules::speedAddMoreUse = Modules::speedSlowCollider;
        Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    }
    Modules::PlayAudioClipFree(Modules::audioCollider, false);
}

void HeroController::UpdateFarEnemy() {
    Modules::distanceEnemy += 1;
    if (Modules::distanceEnemy >= 3) Modules::distanceEnemy = 2;
}

void HeroController::CheckCeintBlock() {
    if (!Playing() || Modules::gameGuide == "YES" || Modules::useBonus) return;
    vel::RaycastHit hit;
    if (!vel::Physics::Raycast(RayOrigin(), kUp, hit)) {
        Modules::SetAllowHoverbike(true);
    } else if (hit.gameObject && hit.gameObject->layer() != vel::Layers::kDefault) {
        Modules::SetAllowHoverbike(false);
    }
}

void HeroController::RebornSkis() {
    if (vel::GameObject* fx = Modules::parSkisCollider) {
        // One effect for the scene: it bursts where the board breaks.
        fx->transform().setPosition(transform().position());
        if (auto* ps = fx->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    Modules::PlayAudioClipFree(Modules::audioParColSkis, false);
    RunEffects::BoardCrash();
    ClearTrackAround(transform().position(), Modules::rangeReborn * Modules::speedGame);
    // The board is used up at once, so the next crash is not absorbed too while its
    // panel closes.
    RemoveProgress(TypeItems::hoverboard);
    RemoveSkisItem(true);
    Modules::distanceEnemy = 2;
    statusHero = StatusHero::run;
}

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
    SetBackObjectFollow();
    if (doneBackHero) {
        BackHero(1.0f);
        doneMoveLeftRight = stopMoveLeftRight = true;
    }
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
        if (auto* race = NetworkMagnager::Current()) race->CancelRoom();
        return;
    }
    if (Modules::statusGame != StatusGame::over) return;
    vel::log::Info(kArea, "crashed: the continue offer opens");
    if (vel::GameObject* box = Modules::mesSaveMeBox) {
        box->SetActive(true);
        if (auto* a = box->GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
        box->SendMessage("StartShowMessage");
    }
}

void HeroController::SetBackObjectFollow() {
    if (CameraController* cam = CameraController::Main()) {
        cam->ResetTimeFollow();
        cam->objectFollow = Modules::mainCharacter;
    }
    if (itemCamera && vel::GameObject::IsAlive(itemCamera)) vel::Destroy(itemCamera);
    itemCamera = nullptr;
}

// ============================================================ hoverboard call

void HeroController::UseSkis() {
    if (!Playing() || Modules::useBonus || Modules::useSkis || InFlight() || Modules::totalSkis < 1)
        return;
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
    if (Modules::gameGuide == "YES" && Modules::stepGuide != 5) return;
    Modules::PlayAudioClipFree(Modules::audioUpSkis, false);
    Panel(TypeItems::hoverboard, 0);
    Modules::useSkis = true;
    Modules::totalSkis -= 1;
    Modules::SaveSkis();
    if (mySkis) skisNow = Modules::SetModelUseItem(&gameObject(), codeBody, mySkis, "Skis", true);
    if (typeAniRun == TypeAniRun::runNormal)
        typeAniRun = TypeAniRun::runSkis;
    else if (typeAniRun == TypeAniRun::runMagnet)
        typeAniRun = TypeAniRun::runSkisMagnet;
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
    if (!g.GetComponent<ItemInformation>()) return;
    PickUp(g);
}

void HeroController::PickUp(vel::GameObject& g) {
    auto* item = g.GetComponent<ItemInformation>();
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
            transform().setPosition(at);
            if (HighItemsController* fx = HighItemsController::current())
                fx->PlayEffectEatItems(at);
            item->ResetItem();
            break;
        case TypeItems::balloon: {
            transform().setPosition(at);
            DestroyBalloon();
            myHotAirBalloon = vel::Instantiate(g, at, g.transform().rotation(), &transform());
            myHotAirBalloon->setName("Parasol");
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
                g.transform().SetParent(nullptr, true);
                if (CameraController* cam = CameraController::Main();
                    cam && CameraController::SwingsAllowed()) {
                    cam->SetObjectFollow(item->pointFllow);
                    cam->timeFollow = 0.5f;
                }
                Invoke("SetBackObjectFollow", 2.0f);
                return;
            }
            break;
        case TypeItems::startTunner:
            Modules::SetAllowHoverbike(false);
            return;
        case TypeItems::endTunner:
            Modules::SetAllowHoverbike(true);
            return;
        case TypeItems::challenge:
            valueChallenge = item->valueText;
            indexChallenge = item->indexText;
            [[fallthrough]];
        default:
            if (HighItemsController* fx = HighItemsController::current())
                fx->PlayEffectEatItems(at);
            takeAndHide();
            break;
    }
    RunFunctionItem(item->typeItem, at.x, false);
}

void HeroController::Panel(TypeItems codeItem, int icon) const {
    SpritePtr sprite;
    if (Modules::listIconItem && static_cast<int>(Modules::listIconItem->size()) > icon)
        sprite = (*Modules::listIconItem)[static_cast<size_t>(icon)];
    Modules::SetPanelShowItem(codeItem, sprite);
}

void HeroController::AddScoreBooster() {
    Modules::xPointPlayer += 1;
    Modules::ShowPanelEffectAddPoint(1, glm::vec3(0.0f), Modules::containEffectAddPoint, 0.3f);
    Invoke("UpdateXPoint", 0.3f);
}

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
            if (!Modules::useRocket)
                Modules::SetModelUseItem(self, codeBody, Modules::itemRocket, "Rocket", true);
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useRocket = true;
            Panel(TypeItems::jetpack, 3);
            SetAniAddRocket();
            CreateEffectItemFly(1.0f);
            JumpHero();
            break;
        case TypeItems::trampoline:
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useJumper = true;
            SetAniAddJumper();
            CreateEffectItemFly(0.75f);
            JumpHero();
            break;
        case TypeItems::xpoint:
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
            Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
            Modules::SaveSkis();
            break;
        case TypeItems::scoreBooster:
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
            RemoveEffectItemFly();
            ResetStatus();
            Modules::distanceEnemy = 2;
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

void HeroController::ApplyMissionToken() {
    Modules::runItemMissions += 1;
    if (Modules::runItemMissions == Modules::totalItemMissions) {
        Modules::newMissions = false;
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
    Modules::listTextColect.push_back(valueChallenge);
    if (Modules::listTextColect.size() == Modules::listTextRequire.size()) {
        Modules::newChallenge = false;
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
        Invoke("AudoHideChallenge", 2.0f);
    }
}

void HeroController::ApplyBonusBox() {
    if (!Modules::useBonus) return;
    Modules::PlayAudioClipFree(Modules::audioEatBonusBox, false);
    static constexpr int kAmount[] = {15, 15, 10, 7};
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
    for (const char* name :
         {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Parasol", "Cable"})
        Modules::RemoveModelUseItem(&gameObject(), name);
    skisNow = skisHide = myHotAirBalloon = nullptr;
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        UpdateXPoint();
    }
}

// ============================================================ power-up ends

void HeroController::RemoveProgress(TypeItems codeItem) {
    PanelShowUseItem::RemoveProgress(codeItem);
}

void HeroController::RemoveSkisItem(bool setAni) {
    const bool was = Modules::useSkis;
    Modules::useSkis = false;
    Modules::RemoveModelUseItem(&gameObject(), "Skis");
    skisNow = skisHide = nullptr;
    if (setAni && was) SetAniRemoveSkis();
}

void HeroController::RemovePowerItem() {
    Modules::usePower = false;
    Modules::RemoveModelUseItem(&gameObject(), "ShoeLeft");
    Modules::RemoveModelUseItem(&gameObject(), "ShoeRight");
}

void HeroController::RemoveMagnetItem(bool setAni) {
    const bool was = Modules::useMagnet;
    Modules::useMagnet = false;
    Modules::RemoveModelUseItem(&gameObject(), "Magnet");
    if (setAni && was) SetAniRemoveMagnet();
}

void HeroController::RemoveXPointItem() {
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        UpdateXPoint();
    }
    Modules::useXPoint = false;
}

// ============================================================ flights

void HeroController::CreateEffectItemFly(float factor) {
    Modules::speedAddMoreUse = Modules::speedAddUseRocket * factor;
    if (Modules::parSpeedFly) {
        if (auto* ps = Modules::parSpeedFly->GetComponent<vel::ParticleSystem>()) ps->Play();
    }
    // A wider collider sweeps the coins of a wider strip.
    if (myCollider) {
        vel::Transform& t = myCollider->transform();
        glm::vec3 s = t.localScale();
        s.x = 2.0f * originScaleX;
        t.setLocalScale(s);
    }
}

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
    Modules::useRocket = false;
    Modules::RemoveModelUseItem(&gameObject(), "Rocket");
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

void HeroController::RemoveJumperItem(bool setAni) {
    Modules::useJumper = false;
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

void HeroController::RemoveCableItem(bool setAni) {
    Modules::useCable = false;
    Modules::RemoveModelUseItem(&gameObject(), "Cable");
    if (setAni) SetAniRemoveJumperRocketCable();
    RemoveEffectItemFly();
    ResetCameraPitch();
}

// ============================================================ bonus road

bool HeroController::BonusEffectShown() const {
    // Without the screen effect (a run without UI) there is nothing to wait for.
    vel::GameObject* panel = Modules::panelBGEffectBonus;
    if (!panel) return true;
    auto* a = panel->GetComponent<vel::Animator>();
    return !a || a->IsInState("BGEffectBonusRoadShow");
}

void HeroController::SetHeroShown(bool shown) {
    if (auto* shadow = gameObject().GetComponentInChildren<vel::BlobShadow>(true))
        shadow->setEnabled(shown);
    for (const auto& child : gameObject().children()) child->SetActive(shown);
}

void HeroController::BonusTop() {
    const glm::vec3 p = transform().position();
    if (Modules::startBonusRoad) {
        // The bonus road is in place: drop onto it.
        Modules::statusGame = StatusGame::play;
        Modules::startBonusRoad = false;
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
    if (!hideMeshBonus && BonusEffectShown()) {
        // Behind the screen effect the scene turns into the bonus road.
        hideMeshBonus = true;
        SetHeroShown(false);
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

void HeroController::SetDownBonusRoad(int typeAni) {
    if (Modules::statusGame == StatusGame::bonusEffect) return;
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
    Invoke("CheckEffectBonusDone", 0.1f);
}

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
    oldPointBefore = transform().position();
    checkFalling = true;
    ResetStatus();
    SetAniFalling();
    SetRigibodyNormal();
    AddForceHero(7.0f);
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
    Modules::statusGame = StatusGame::play;
    overBonusRoad = false;
}

// ============================================================ balloon ride

void HeroController::FlyBalloon() {
    checkFalling = false;
    ResetCameraFollow();
    speedFlying = numSpeedAct * speedBalloonFly;
    if (vel::Rigidbody* rb = body()) {
        rb->setIsKinematic(true);
        rb->setUseGravity(false);
        rb->setInterpolation(false);
    }
    mesFlyBalloon = true;
    isFlying = false;
    runTimeFlying = 0.0f;
}

void HeroController::RunFlyBalloon() {
    if (!mesFlyBalloon) return;
    const float dt = vel::Time::deltaTime();
    const glm::vec3 p = transform().position();
    const float y = MoveTowards(p.y, balloonHeight, speedFlying * dt);
    transform().setPosition({p.x, y, 0.0f});
    if (y >= balloonHeight) {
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

void HeroController::SetFallBalloon() {
    RemoveSpeedSlow();
    isFlying = mesFlyBalloon = false;
    checkFalling = true;
    SetRigibodyNormal();
    if (CameraController* cam = CameraController::Main()) {
        cam->ResetDeltaPoint();
        cam->ResetDeltaAngle();
    }
}

void HeroController::DestroyBalloon() {
    if (myHotAirBalloon && vel::GameObject::IsAlive(myHotAirBalloon)) vel::Destroy(myHotAirBalloon);
    myHotAirBalloon = nullptr;
}

// ============================================================ stop

void HeroController::SetStopGame() {
    SetRigibodyNormal();
    CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1, 0, -1);
    statusHero = StatusHero::fallB;
    Modules::statusGame = StatusGame::stop;
    CancelInvoke();
}

// ============================================================ clip selection

void HeroController::CallAniNew(const std::string& clip, TypeAniRun typeAni, bool loopAni,
                                float speedMore, float speedAdd, float maxSpeed) {
    if (!aniHero || clip.empty() || !aniHero->GetClip(clip)) return;
    float speed = speedAdd + numSpeedAni * speedMore;
    if (maxSpeed != -1.0f) speed = std::min(speed, maxSpeed);
    mesAniRunNow = typeAni;
    aniHero->Play(clip, speed, loopAni ? vel::WrapMode::Loop : vel::WrapMode::Once);
}

float HeroController::CallAniMenu(const std::string& clip, float speedAni, bool loopAni) {
    if (!aniHero) aniHero = gameObject().GetComponent<vel::Animation>();
    if (!aniHero || clip.empty() || !aniHero->GetClip(clip) || speedAni == 0.0f) return 0.0f;
    aniHero->Play(clip, speedAni, loopAni ? vel::WrapMode::Loop : vel::WrapMode::Once);
    return aniHero->ClipLength(clip) / speedAni;
}

bool HeroController::CheckAniRunBasic() const {
    const int v = static_cast<int>(mesAniRunNow);
    return v >= static_cast<int>(TypeAniRun::runNormal) &&
           v <= static_cast<int>(TypeAniRun::runJumper);
}

bool HeroController::CheckAniAllowReturnRun() const {
    const int v = static_cast<int>(mesAniRunNow);
    return !(v >= static_cast<int>(TypeAniRun::jumpNormal) &&
             v <= static_cast<int>(TypeAniRun::fallJumper));
}

bool HeroController::CheckAniAllowJump() const {
    const int v = static_cast<int>(mesAniRunNow);
    const bool jumpClip = v >= static_cast<int>(TypeAniRun::jumpNormal) &&
                          v <= static_cast<int>(TypeAniRun::jumpSkisMagnetPower);
    return !jumpClip && !InFlight();
}

bool HeroController::CheckAniAllowDown() const {
    return !InFlight();
}

bool HeroController::CheckAniAllowSkis() const {
    return !Modules::useSkis && !InFlight();
}

const std::string& HeroController::RunClipOf(TypeAniRun family) const {
    static const std::string kNone;
    switch (family) {
        case TypeAniRun::runNormal:
            return aniRunNormal;
        case TypeAniRun::runMagnet:
            return aniRunMagnet;
        case TypeAniRun::runSkis:
            return aniRunSkis;
        case TypeAniRun::runSkisMagnet:
            return aniRunSkisMagnet;
        case TypeAniRun::runRocket:
            return aniRunRocket;
        case TypeAniRun::runRocketMagnet:
            return aniRunRocketMagnet;
        case TypeAniRun::runCable:
            return aniRunCable;
        case TypeAniRun::runCableMagnet:
            return aniRunCableMagnet;
        case TypeAniRun::runJumper:
            return aniRunJumper;
        case TypeAniRun::runBonus:
            return aniRunBonus;
        default:
            return kNone;
    }
}

void HeroController::PlayRunClip(TypeAniRun family, float speedMore) {
    CallAniNew(RunClipOf(family), family, true, speedMore, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
}

void HeroController::PlayRandom(const ClipList& clips, TypeAniRun typeAni, float speedMore) {
    if (clips.empty()) return;
    const int i = RunRandom::Play().Range(0, static_cast<int>(clips.size()));
    CallAniNew(clips[static_cast<size_t>(i)], typeAni, false, speedMore, 0.0f, -1.0f);
}

void HeroController::ReturnRunBasic() {
    const bool playing = aniHero && aniHero->isPlaying();
    if (Modules::statusGame == StatusGame::flyScene && !playing) {
        if (mesAniRunNow == TypeAniRun::balloonDown) {
            SetReturnRunBasic(true);
            Modules::statusGame = StatusGame::play;
        } else if (mesAniRunNow == TypeAniRun::balloonUp) {
            CallAniNew(aniDriver, TypeAniRun::balloonDriver, true, 1.0f, 0.0f,
                       Modules::maxSpeedAni);
            FlyBalloon();
        }
    }
    if (Modules::statusGame == StatusGame::over && statusHero == StatusHero::fallB && !playing)
        ShowPanelCrack();
    if (Playing() && !CheckAniRunBasic() && !playing) SetReturnRunBasic(true);
}

void HeroController::ShowPanelCrack() {
    vel::GameObject* panel = Modules::panelCrackGlass;
    if (!panel || panel->activeSelf()) return;
    panel->SetActive(true);
    Modules::PlayAudioClipFree(Modules::audioBrokenGlass, false);
    if (CameraController* cam = CameraController::Main()) cam->timeFollow = cam->originTimeFollow;
}

void HeroController::SetReturnRunBasic(bool autoReturn) {
    if (ResetDown(true, true) || overBonusRoad) return;
    if (autoReturn && !CheckAniAllowReturnRun()) return;
    if (mesAniRunNow == TypeAniRun::callSkis) {
        if (typeAniRun == TypeAniRun::runSkisMagnet || typeAniRun == TypeAniRun::runSkis)
            CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 1.0f, 0.0f, -1.0f);
        RemoveSpeedSlow();
        statusHero = StatusHero::run;
        return;
    }
    const bool slow = typeAniRun == TypeAniRun::runNormal || typeAniRun == TypeAniRun::runMagnet ||
                      typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet;
    PlayRunClip(typeAniRun, slow ? 0.6f : 1.0f);
    if ((typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet) &&
        skisHide && vel::GameObject::IsAlive(skisHide))
        skisHide->SetActive(true);
    statusHero = StatusHero::run;
    AutoControlLast();
}

void HeroController::SetAniFalling() {
    switch (typeAniRun) {
        case TypeAniRun::runNormal:
            CallAniNew(aniFallNormal, TypeAniRun::fallNormal, false, 1, 0, -1);
            break;
        case TypeAniRun::runMagnet:
            CallAniNew(aniFallMagnet, TypeAniRun::fallMagnet, false, 1, 0, -1);
            break;
        case TypeAniRun::runSkis:
            CallAniNew(aniFallSkis, TypeAniRun::fallSkis, false, 1, 0, -1);
            break;
        case TypeAniRun::runSkisMagnet:
            CallAniNew(aniFallSkisMagnet, TypeAniRun::fallSkisMagnet, false, 1, 0, -1);
            break;
        default:
            break;
    }
    statusHero = StatusHero::fall;
}

void HeroController::SetAniMoveSide(bool left) {
    // No side step in the air unless flying; none while falling either.
    if (!doneJumpHero && !InFlight()) return;
    if (checkFalling) return;
    const float sm = 0.75f;
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            CallAniNew(left ? aniLeftNormal : aniRightNormal,
                       left ? T::moveNormalLeft : T::moveNormalRight, false, sm, 0, -1);
            break;
        case T::runMagnet:
            CallAniNew(left ? aniLeftMagnet : aniRightMagnet,
                       left ? T::moveMagnetLeft : T::moveMagnetRight, false, sm, 0, -1);
            break;
        case T::runSkis:
            CallAniNew(left ? aniLeftSkis : aniRightSkis, left ? T::moveSkisLeft : T::moveSkisRight,
                       false, sm, 0, -1);
            break;
        case T::runSkisMagnet:
            CallAniNew(left ? aniLeftSkisMagnet : aniRightSkisMagnet,
                       left ? T::moveSkisMagnetLeft : T::moveSkisMagnetRight, false, sm, 0, -1);
            break;
        case T::runRocket:
            CallAniNew(left ? aniLeftRocket : aniRightRocket,
                       left ? T::moveRocketLeft : T::moveRocketRight, false, sm, 0, -1);
            break;
        case T::runRocketMagnet:
            CallAniNew(left ? aniLeftRocketMagnet : aniRightRocketMagnet,
                       left ? T::moveRocketMagnetLeft : T::moveRocketMagnetRight, false, sm, 0, -1);
            break;
        case T::runCable:
            PlayRandom(left ? aniLeftCable : aniRightCable,
                       left ? T::moveCableLeft : T::moveCableRight, sm);
            break;
        case T::runCableMagnet:
            PlayRandom(left ? aniLeftCableMagnet : aniRightCableMagnet,
                       left ? T::moveCableMagnetLeft : T::moveCableMagnetRight, sm);
            break;
        default:
            break;
    }
}

void HeroController::SetAniJump() {
    const bool power = Modules::usePower;
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            PlayRandom(power ? aniJumpPower : aniJumpNormal, power ? T::jumpPower : T::jumpNormal,
                       1.0f);
            break;
        case T::runMagnet:
            PlayRandom(power ? aniJumpMagnetPower : aniJumpMagnet,
                       power ? T::jumpMagnetPower : T::jumpMagnet, 1.0f);
            break;
        case T::runSkis:
            PlayRandom(power ? aniJumpSkisPower : aniJumpSkis,
                       power ? T::jumpSkisPower : T::jumpSkis, 1.0f);
            break;
        case T::runSkisMagnet:
            PlayRandom(power ? aniJumpSkisMagnetPower : aniJumpSkisMagnet,
                       power ? T::jumpSkisMagnetPower : T::jumpSkisMagnet, 1.0f);
            break;
        default:
            break;
    }
}

void HeroController::SetAniDown() {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            PlayRandom(aniDownNormal, T::downNormal, 1.0f);
            break;
        case T::runMagnet:
            PlayRandom(aniDownMagnet, T::downMagnet, 1.0f);
            break;
        case T::runSkis:
            PlayRandom(aniDownSkis, T::downSkis, 1.0f);
            break;
        case T::runSkisMagnet:
            PlayRandom(aniDownSkisMagnet, T::downSkisMagnet, 1.0f);
            break;
        default:
            break;
    }
}

void HeroController::SetAniSeeSide() {
    if (RunRandom::Play().Range(0, 2) == 0)
        CallAniNew(aniSideLeft, TypeAniRun::seeSideLeft, false, 1, 0, -1);
    else
        CallAniNew(aniSideRight, TypeAniRun::seeSideRight, false, 1, 0, -1);
}

void HeroController::SetAniWall(bool left) {
    using T = TypeAniRun;
    if (Modules::useMagnet)
        CallAniNew(left ? aniLeftSkisWallMagnet : aniRightSkisWallMagnet,
                   left ? T::wallLeftSkisMagnet : T::wallRightSkisMagnet, false, 1, 0, -1);
    else
        CallAniNew(left ? aniLeftSkisWall : aniRightSkisWall,
                   left ? T::wallLeftSkis : T::wallRightSkis, false, 1, 0, -1);
}

void HeroController::SetAniDie(TypeFalling typeDie) {
    switch (typeDie) {
        case TypeFalling::front:
            CallAniNew(aniDieFront, TypeAniRun::dieFront, false, 1, 0, -1);
            break;
        case TypeFalling::back:
            CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1, 0, -1);
            break;
        case TypeFalling::backScene:
            CallAniNew(aniDieBackScene, TypeAniRun::dieBackScene, false, 1, 0, -1);
            break;
        default:
            CallAniNew(aniDieCatch, TypeAniRun::dieCatch, false, 1, 0, -1);
            break;
    }
}

void HeroController::SetAniAddMagnet() {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            typeAniRun = T::runMagnet;
            PlayRunClip(typeAniRun, 0.6f);
            break;
        case T::runSkis:
            typeAniRun = T::runSkisMagnet;
            PlayRunClip(typeAniRun, 0.6f);
            break;
        case T::runRocket:
            typeAniRun = T::runRocketMagnet;
            PlayRunClip(typeAniRun, 1.0f);
            break;
        case T::runCable:
            typeAniRun = T::runCableMagnet;
            PlayRunClip(typeAniRun, 1.0f);
            break;
        default:
            break;
    }
    ResetDown(false, false);
}

void HeroController::SetAniRemoveMagnet() {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runMagnet:
            typeAniRun = T::runNormal;
            PlayRunClip(typeAniRun, 0.6f);
            break;
        case T::runSkisMagnet:
            typeAniRun = T::runSkis;
            PlayRunClip(typeAniRun, 0.6f);
            break;
        case T::runRocketMagnet:
            typeAniRun = T::runRocket;
            PlayRunClip(typeAniRun, 1.0f);
            break;
        case T::runCableMagnet:
            typeAniRun = T::runCable;
            PlayRunClip(typeAniRun, 1.0f);
            break;
        default:
            break;
    }
    ResetDown(false, false);
}

void HeroController::SetAniRemoveSkis() {
    // Only the board families change; a flight keeps its own look.
    if (typeAniRun == TypeAniRun::runSkisMagnet)
        typeAniRun = TypeAniRun::runMagnet;
    else if (typeAniRun == TypeAniRun::runSkis)
        typeAniRun = TypeAniRun::runNormal;
    else
        return;
    CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 0.6f, 0.0f, -1.0f);
    ResetDown(false, false);
}

void HeroController::HideBoard() {
    if (vel::GameObject* board = Modules::HideModelUseItem(&gameObject(), "Skis")) skisHide = board;
}

void HeroController::SetAniAddRocket() {
    RemoveProgress(TypeItems::hoverbike);
    HideBoard();
    if (Modules::useCable) {
        Modules::useCable = false;
        Modules::RemoveModelUseItem(&gameObject(), "Cable");
    }
    Modules::useJumper = false;
    typeAniRun = Modules::useMagnet ? TypeAniRun::runRocketMagnet : TypeAniRun::runRocket;
    PlayRunClip(typeAniRun, 1.0f);
}

void HeroController::SetAniAddCable() {
    RemoveProgress(TypeItems::jetpack);
    HideBoard();
    if (Modules::useRocket) {
        Modules::useRocket = false;
        Modules::RemoveModelUseItem(&gameObject(), "Rocket");
    }
    Modules::useJumper = false;
    typeAniRun = Modules::useMagnet ? TypeAniRun::runCableMagnet : TypeAniRun::runCable;
    PlayRunClip(typeAniRun, 1.0f);
}

void HeroController::SetAniAddJumper() {
    RemoveProgress(TypeItems::jetpack);
    RemoveProgress(TypeItems::hoverbike);
    HideBoard();
    if (Modules::useCable) RemoveCableItem(false);
    if (Modules::useRocket) RemoveRocketItem(false);
    typeAniRun = TypeAniRun::runJumper;
    CallAniNew(aniRunJumper, TypeAniRun::runJumper, false, 1.0f, 0.0f, -1.0f);
    ResetDown(false, false);
}

void HeroController::SetAniAddBonus() {
    for (TypeItems k : {TypeItems::hoverboard, TypeItems::sneaker, TypeItems::magnet,
                        TypeItems::xpoint, TypeItems::jetpack, TypeItems::hoverbike})
        RemoveProgress(k);
    RemoveSkisItem(false);
    RemovePowerItem();
    RemoveMagnetItem(false);
    RemoveXPointItem();
    RemoveCableItem(false);
    RemoveRocketItem(false);
    typeAniRun = TypeAniRun::runNormal;
    CallAniNew(aniRunBonus, TypeAniRun::runBonus, false, 1.0f, 0.0f, -1.0f);
}

void HeroController::SetAniAddBalloon() {
    RemoveProgress(TypeItems::jetpack);
    RemoveProgress(TypeItems::hoverbike);
    HideBoard();
    Modules::useCable = Modules::useRocket = Modules::useJumper = false;
    Modules::RemoveModelUseItem(&gameObject(), "Cable");
    Modules::RemoveModelUseItem(&gameObject(), "Rocket");
    SetAniAfterFall();
    CallAniNew(aniMoveUp, TypeAniRun::balloonUp, false, 1.0f, 0.0f, -1.0f);
}

void HeroController::SetAniRemoveJumperRocketCable() {
    using T = TypeAniRun;
    if (typeAniRun == T::runRocket || typeAniRun == T::runRocketMagnet)
        CallAniNew(aniFallRocket, T::fallRocket, false, 1, 0, -1);
    else if (typeAniRun == T::runJumper)
        CallAniNew(aniFallJumper, T::fallJumper, false, 1, 0, -1);
    else if (typeAniRun == T::runCable || typeAniRun == T::runCableMagnet)
        CallAniNew(aniFallCable, T::fallCable, false, 1, 0, -1);
    SetAniAfterFall();
}

void HeroController::SetAniAfterFall() {
    if (Modules::useSkis && Modules::useMagnet)
        typeAniRun = TypeAniRun::runSkisMagnet;
    else if (Modules::useSkis)
        typeAniRun = TypeAniRun::runSkis;
    else if (Modules::useMagnet)
        typeAniRun = TypeAniRun::runMagnet;
    else
        typeAniRun = TypeAniRun::runNormal;
}

// ============================================================ tutorial

void HeroController::ShowGuide(const std::string& key, const glm::vec3* arrowAngles,
                               bool hideArrow) {
    vel::GameObject* panel = Modules::panelGameGuide;
    if (!panel) return;
    if (vel::GameObject* t = panel->FindChild("TextGuide")) {
        if (auto* text = t->GetComponent<vel::Text>()) {
            if (guideText)
                text->text = guideText(key);
            else
                vel::log::Debug(kArea, "no guide text source for {}", key);
        }
    }
    if (vel::GameObject* arrow = panel->FindChild("ArrowGuide")) {
        if (hideArrow)
            arrow->SetActive(false);
        else if (arrowAngles)
            arrow->transform().setLocalEulerAngles(*arrowAngles);
    }
}

void HeroController::RemoveGuide() {
    if (Modules::panelGameGuide) Modules::panelGameGuide->SetActive(false);
}

// ============================================================ dump

vel::Json HeroController::Dump() const {
    vel::Json j;
    j["name"] = gameObject().name();
    j["idHero"] = idHero;
    j["position"] = Vec(transform().position());
    j["numberLaneOld"] = numberLaneOld;
    j["numberLaneNew"] = numberLaneNew;
    j["statusHero"] = static_cast<int>(statusHero);
    j["typeAniRun"] = static_cast<int>(typeAniRun);
    j["mesAniRunNow"] = static_cast<int>(mesAniRunNow);
    j["clip"] = aniHero ? aniHero->currentClip() : std::string();
    j["isDown"] = isDown;
    j["checkFalling"] = checkFalling;
    j["addMoreMove"] = addMoreMove;
    j["mesStartMove"] = mesStartMove;
    j["doneMoveLeftRight"] = doneMoveLeftRight;
    j["stopMoveLeftRight"] = stopMoveLeftRight;
    j["mesStartJump"] = mesStartJump;
    j["doneJumpHero"] = doneJumpHero;
    j["mesStartBack"] = mesStartBack;
    j["doneBackHero"] = doneBackHero;
    j["handleJumpSkisWall"] = handleJumpSkisWall;
    j["maxHeightJump"] = maxHeightJump;
    j["oldPointBefore"] = Vec(oldPointBefore);
    j["typeCollider"] = static_cast<int>(typeCollider);
    j["onlyShowMenu"] = onlyShowMenu;
    // Power-ups: the flags, and the timers of the progress panels in column order.
    j["power"] = {
        {"useSkis", Modules::useSkis},           {"usePower", Modules::usePower},
        {"useMagnet", Modules::useMagnet},       {"useRocket", Modules::useRocket},
        {"useJumper", Modules::useJumper},       {"useXPoint", Modules::useXPoint},
        {"useCable", Modules::useCable},         {"useBonus", Modules::useBonus},
        {"xPointPlayer", Modules::xPointPlayer}, {"speedAddMoreUse", Modules::speedAddMoreUse}};
    vel::Json panels = vel::Json::array();
    for (const PanelShowUseItem* p : PanelShowUseItem::Panels()) panels.push_back(p->Dump());
    j["panels"] = panels;
    vel::Json worn = vel::Json::array();
    for (const char* name :
         {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Cable", "Parasol"}) {
        const vel::GameObject* c = Modules::GetChildObject(&gameObject(), name);
        if (c && !c->destroying()) worn.push_back(name);
    }
    j["worn"] = worn;
    j["mesFlyBalloon"] = mesFlyBalloon;
    j["isFlying"] = isFlying;
    j["overBonusRoad"] = overBonusRoad;
    j["hideMeshBonus"] = hideMeshBonus;
    j.merge_patch(DumpCrashReach());
    return j;
}

void HeroController::StopAtBarrierFace(const vel::GameObject& barrier) {
    // The contact comes a physics step late and the running legs swing ahead of the
    // collider: the track slides back until the barrier's face is clear of the hero.
    const auto* c = barrier.GetComponent<vel::Collider>();
    if (!c || !c->inWorld()) return;
    const float inside = ModelReachZ() - c->bounds().min().z;
    if (inside <= 0.0f) return;
    if (TerrainController* track = TerrainController::current()) track->SlideBack(inside + 0.02f);
}

float HeroController::ModelReachZ() const {
    std::vector<vel::MeshRenderer*> parts;
    gameObject().GetComponentsInChildren<vel::MeshRenderer>(parts);
    float reach = transform().position().z;
    for (const vel::MeshRenderer* r : parts) {
        if (!r->enabled() || !r->gameObject().activeInHierarchy() || !r->mesh) continue;
        const glm::mat4& m = r->transform().localToWorldMatrix();
        const glm::vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                   (i & 4) ? hi.z : lo.z};
            reach = std::max(reach, glm::vec3(m * glm::vec4(corner, 1.0f)).z);
        }
    }
    return reach;
}

vel::Json HeroController::DumpCrashReach() const {
    vel::Json j;
    j["reachZ"] = ModelReachZ();
    j["crashFaceZ"] = nullptr;
    if (crashBarrier && vel::GameObject::IsAlive(crashBarrier)) {
        if (const auto* c = crashBarrier->GetComponent<vel::Collider>(); c && c->inWorld())
            j["crashFaceZ"] = c->bounds().min().z;
    }
    return j;
}

}  // namespace vel
