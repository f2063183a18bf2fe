// HeroController: start-up, the per-frame step, restart, stop, the tutorial guide and the dump.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/PanelShowUseItem.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

using detail::kArea;
using detail::Playing;

namespace {

vel::Json Vec(const glm::vec3& v) {
    return vel::Json::array({v.x, v.y, v.z});
}

}  // namespace

// The liveness test comes before the lookup because Modules::mainCharacter is a plain pointer and
// may still be set when its object is gone. Callers must expect null.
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

// Invoke and InvokeRepeating find a method by its name, so a method started by a timer needs an
// entry here under exactly the string used there, as ReStart does with "UpdateFarEnemy" and
// "CheckCeintBlock".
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

// After a clone the copied pointers still refer to the source character's objects; each one listed
// here is swapped for its counterpart in the copy. A new pointer to a part of the character needs
// a line here too, or the copy would move or hide parts of the original.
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
    // The collider's local scale and height are noted at start-up as the originals. Without a
    // collider the defaults of 1, 1 and 0.5 stay.
    if (myCollider) {
        const vel::Transform& t = myCollider->transform();
        originScaleY = t.localScale().y;
        originScaleX = t.localScale().x;
        originPointY = t.localPosition().y;
    }
}

// 0 is the running hero, 1 drops the rigid body and the colliders, 2 or more drops the blob shadow
// as well. The components are destroyed, not switched off, so a later call with 0 does not bring
// them back.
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

// A display copy gets null without a lookup, as SetupShowMenu has given up its body. Callers have
// to test the result.
vel::Rigidbody* HeroController::body() const {
    if (onlyShowMenu > 0) return nullptr;
    return gameObject().GetComponent<vel::Rigidbody>();
}

// The balloon ride and the bonus road do not count as flights here; they have flags of their own.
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
    // Display copies and a stopped run skip the whole step, clip changes included.
    if (onlyShowMenu >= 1 || Modules::statusGame == StatusGame::stop) return;
    // This comes first because it can end the balloon scene and set the game back to play, which
    // the movement steps and the Playing() test below then see in the same frame.
    ReturnRunBasic();
    RunMoveHero();
    RunJumpHero();
    RunBackHero();
    if (mesFlyBalloon) RunFlyBalloon();
    // Physics puts a body at rest to sleep, and a sleeping body is left out of the simulation
    // until something wakes it.
    if (vel::Rigidbody* rb = body(); rb && rb->IsSleeping()) rb->WakeUp();
    // The steps above also run in other states, such as the balloon scene; the world limits below
    // count during play alone.
    if (!Playing()) return;
    const glm::vec3 p = transform().position();
    // Falling off the bonus road ends it; the run goes on.
    if (Modules::useBonus && p.y < -5.0f) {
        SetDownBonusRoad(0);
        return;
    }
    // With the default moveLeftRight of 5 the outer lanes lie at x = 5 and x = -5, so the limit of
    // 10 leaves a full lane width beyond them. Exactly 10 is still inside.
    if (p.y < -50.0f || p.x > 10.0f || p.x < -10.0f) FellOutOfWorld();
}

void HeroController::FellOutOfWorld() {
    const glm::vec3 p = transform().position();
    vel::log::Info(kArea, "hero left the world at ({}, {}); it ends as a crash", p.x, p.y);
    // Back on the road in the last lane, so the continue offer shows the hero where the
    // run was and a continue starts from the track, not from the void.
    const int lane = std::clamp(numberLaneOld, -1, 1);
    // Old and new lane are made equal so that no half-finished lane change remains. A
    // numberLaneOld of 2 is clamped to 1, which puts the hero at x = 5 with the default lane
    // width.
    numberLaneOld = numberLaneNew = lane;
    RemoveForceHero(true);
    transform().setPosition({moveLeftRight * static_cast<float>(lane), 0.0f, 0.0f});
    // The remembered point follows the teleport, as it does in ReStart and SetLaneFollowItem;
    // otherwise it would still hold the place the hero fell to.
    oldPointBefore = transform().position();
    ColliderWithBarrier(TypeFalling::front);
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
    // The height is kept while x and z go to 0, so the hero stands in the middle lane that the
    // lane numbers above now name.
    const glm::vec3 p = transform().position();
    transform().setPosition({0.0f, p.y, 0.0f});
    oldPointBefore = transform().position();
    overBonusRoad = false;
    checkFalling = false;
    crashBarrier = nullptr;
    AddForceHero(7.0f);
    // The run family is set apart from the clip because CallAniNew does nothing when the clip is
    // missing, and later clip choices read typeAniRun.
    typeAniRun = TypeAniRun::runNormal;
    statusHero = StatusHero::run;
    CallAniNew(aniRunNormal, TypeAniRun::runNormal, true, 0.5f, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
    // Old timers must go before the new ones are set. Without this a second restart would leave
    // two CheckCeintBlock repeats running, and after the calls below it would cancel those as
    // well.
    CancelInvoke();
    Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
    InvokeRepeating("CheckCeintBlock", 0.5f, 0.5f);
}

void HeroController::SetLaneFollowItem(float pointItems) {
    // The item's x gives the side, not a distance in lanes: 5 rounds to 5 and becomes lane 1, -0.6
    // becomes lane -1, and 0.5 rounds to the even 0 and stays in the middle.
    const float r = std::nearbyint(pointItems);  // halves to even (default rounding mode)
    const int lane = r < -1.0f ? -1 : (r > 1.0f ? 1 : 0);
    numberLaneOld = numberLaneNew = lane;
    const glm::vec3 p = transform().position();
    transform().setPosition({moveLeftRight * static_cast<float>(lane), p.y, 0.0f});
    oldPointBefore = transform().position();
}

// ============================================================ stop

void HeroController::SetStopGame() {
    SetRigibodyNormal();
    CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1, 0, -1);
    statusHero = StatusHero::fallB;
    Modules::statusGame = StatusGame::stop;
    // Update returns early once the game is stopped, but that does not hold back timers, so they
    // are cancelled here.
    CancelInvoke();
}

// ============================================================ tutorial

void HeroController::ShowGuide(const std::string& key, const glm::vec3* arrowAngles,
                               bool hideArrow) {
    vel::GameObject* panel = Modules::panelGameGuide;
    if (!panel) return;
    if (vel::GameObject* t = panel->FindChild("TextGuide")) {
        if (auto* text = t->GetComponent<vel::Text>()) {
            // Without a text source the panel keeps its old text and the missing key is just
            // logged.
            if (guideText)
                text->text = guideText(key);
            else
                vel::log::Debug(kArea, "no guide text source for {}", key);
        }
    }
    // `hideArrow` wins over `arrowAngles`; with neither, the arrow stays as it is. Neither the
    // panel nor a hidden arrow is switched on here.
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
    // Enums are written as their integer values, so reordering an enum changes the meaning of a
    // dump.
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
        // A model already marked for destruction can still be found as a child, so it is left out
        // of the worn list.
        const vel::GameObject* c = Modules::GetChildObject(&gameObject(), name);
        if (c && !c->destroying()) worn.push_back(name);
    }
    j["worn"] = worn;
    j["mesFlyBalloon"] = mesFlyBalloon;
    j["isFlying"] = isFlying;
    j["overBonusRoad"] = overBonusRoad;
    j["hideMeshBonus"] = hideMeshBonus;
    // A null in a merge patch removes the key. Without a crash barrier the full dump therefore has
    // no crashFaceZ at all, while DumpCrashReach on its own shows it as null.
    j.merge_patch(DumpCrashReach());
    return j;
}

vel::Json HeroController::DumpCrashReach() const {
    vel::Json j;
    j["reachZ"] = ModelReachZ();
    j["crashFaceZ"] = nullptr;
    // The barrier may be gone or out of the physics world since the crash; the face then stays
    // null. Forward is +z, so the smallest z of its bounds is the side turned to the hero.
    if (crashBarrier && vel::GameObject::IsAlive(crashBarrier)) {
        if (const auto* c = crashBarrier->GetComponent<vel::Collider>(); c && c->inWorld())
            j["crashFaceZ"] = c->bounds().min().z;
    }
    return j;
}

}  // namespace vel
