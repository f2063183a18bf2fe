// EnemyController: the chaser's replay of the hero, its depth moves, clips and sounds.
#include "game/runner/EnemyController.hpp"

#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SoundCaptions.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// The latest chaser to wake or restart takes this slot, even from one that still lives. The
// destructor empties it only if it still points at the chaser being destroyed.
EnemyController* gMain = nullptr;

vel::Json Vec(const glm::vec3& v) {
    return vel::Json::array({v.x, v.y, v.z});
}

}  // namespace

EnemyController* EnemyController::Main() {
    return gMain;
}

EnemyController::EnemyController() = default;

EnemyController::EnemyController(const EnemyController& other) = default;

EnemyController::~EnemyController() {
    if (gMain == this) gMain = nullptr;
}

void EnemyController::RemapReferences(const vel::CloneMap& map) {
    // The copy constructor takes the pointer as it is, so until it is mapped a clone would drive
    // the source chaser's animation.
    aniEnemy = map.Map(aniEnemy);
}

void EnemyController::Awake() {
    gMain = this;
    if (!aniEnemy) aniEnemy = gameObject().GetComponent<vel::Animation>();
    // Shown standing about from the moment it is made.
    CallAniNew(aniIdleStart, StatusHero::idle, true, 1.0f, 0.0f, -1.0f);
}

// Over and stop count as running, because Update still has to play the chaser's reaction to a
// crash in those states.
bool EnemyController::Running() {
    const StatusGame s = Modules::statusGame;
    return vel::Time::timeScale() != 0.0f && s != StatusGame::menu && s != StatusGame::start &&
           s != StatusGame::pause;
}

// ------------------------------------------------------------------ restart and placement

void EnemyController::ReStart(bool firstStart) {
    gMain = this;
    overGame = false;
    // The two queues pair up entry by entry, so they are always cleared, filled and emptied
    // together.
    stepHero.clear();
    aniHero.clear();
    mesMoveNearFar = false;
    SetNearFarPoint(true);
    myHero = MainHero();
    // Measured only after SetNearFarPoint has placed the chaser. The replay subtracts it from old
    // hero positions: with the hero at x 0 and the chaser at 0.5 it is -0.5, so a hero at x 3
    // brings the chaser to 3.5.
    if (myHero) detalPoint = myHero->transform().position() - transform().position();
    // A distance of 0 is stored as 1, in line with SetNearFarPoint, which treats everything below
    // 2 as near.
    oldDistanceEnemy = std::clamp(Modules::distanceEnemy, 1, 2);
    // On the first start the idle clip begun in Awake keeps playing.
    if (!firstStart)
        CallAniNew(aniRun, StatusHero::run, true, 1.0f, Modules::moreSpeedAni,
                   Modules::maxSpeedAni);
}

// Jumps to the near or far depth at once, at the hero's height, and ends a glide in progress. The
// x only changes when newPointX is set.
void EnemyController::SetNearFarPoint(bool newPointX) {
    const glm::vec3 p = transform().position();
    const HeroController* hero = myHero ? myHero : MainHero();
    const float y = hero ? hero->transform().position().y : p.y;
    const float z = Modules::distanceEnemy > 1 ? pointZFar : pointZNear;
    transform().setPosition({newPointX ? pointX : p.x, y, z});
    // The follow target has to move along, or Update would ease the chaser back to where it was
    // heading before.
    pointNewEnemy = transform().position();
    mesMoveNearFar = false;
    if (Modules::distanceEnemy < 2)
        ShowMesh();
    else
        HideMesh();
}

void EnemyController::ShowMesh() {
    // The bonus road has no chaser.
    if (Modules::useBonus) return;
    for (const auto& child : gameObject().children()) child->SetActive(true);
}

// Only the children are switched off. The chaser's own object stays active, so its replay and
// depth moves go on while it is out of sight.
void EnemyController::HideMesh() {
    for (const auto& child : gameObject().children()) child->SetActive(false);
}

bool EnemyController::MeshShown() const {
    for (const auto& child : gameObject().children()) {
        if (child->activeSelf()) return true;
    }
    return false;
}

// ------------------------------------------------------------------ physics step: replay

void EnemyController::FixedUpdate() {
    if (!Running()) return;
    if (!myHero) myHero = MainHero();
    vel::GameObject* heroObj = Modules::mainCharacter;
    if (!myHero || !heroObj || !vel::GameObject::IsAlive(heroObj)) return;
    stepHero.push_back(heroObj->transform().position());
    aniHero.push_back(myHero->statusHero);
    // The queue length sets the delay. With timeDelayFollow at 10, the tenth step plays back the
    // first recorded position, nine steps late, and from then on each step adds one entry and
    // removes one.
    if (static_cast<int>(stepHero.size()) < timeDelayFollow) return;
    const glm::vec3 target = stepHero.front() - detalPoint;
    // After a crash the chaser keeps to the lane the hero came from.
    const float x = Modules::statusGame == StatusGame::over ? myHero->oldPointBefore.x : target.x;
    // Depth is not replayed: z stays as it is, since only the near and far moves change it.
    pointNewEnemy = {x, target.y, transform().position().z};
    mesRunAniNow = aniHero.front();
    stepHero.pop_front();
    aniHero.pop_front();
}

// ------------------------------------------------------------------ frame step

void EnemyController::Update() {
    if (!Running()) return;
    if (!myHero) myHero = MainHero();
    const StatusGame s = Modules::statusGame;
    // overGame lets the crash reaction play once; ReStart arms it again. Other hero states leave
    // it open, so a fall that shows up a few frames later still counts.
    if ((s == StatusGame::over || s == StatusGame::stop) && !overGame && myHero) {
        const StatusHero h = myHero->statusHero;
        if (h == StatusHero::fallC) {
            CallAniNew(aniAttack, StatusHero::fallC, false, 1.0f, 0.0f, -1.0f);
            overGame = true;
        } else if (h == StatusHero::fallB || h == StatusHero::fallA) {
            CallAniNew(aniStan, h, false, 1.0f, 0.0f, -1.0f);
            overGame = true;
        }
    }
    // A distance of 0 starts no move and is not remembered.
    if (Modules::distanceEnemy != oldDistanceEnemy && Modules::distanceEnemy != 0) {
        // Stored before the call because MoveNearFarFollow picks its direction from
        // oldDistanceEnemy.
        oldDistanceEnemy = Modules::distanceEnemy;
        MoveNearFarFollow();
    }
    // Has to run before the position is read below, or writing back the older z would undo this
    // frame's depth move.
    RunMoveNearFarFollow();
    const glm::vec3 p = transform().position();
    // Covers a share of the remaining way: 0.32 of it at 0.016 seconds. The cap makes frames
    // longer than 0.05 seconds land on the target instead of shooting past it.
    const float t = std::min(1.0f, 20.0f * vel::Time::deltaTime());
    transform().setPosition(
        {p.x + (pointNewEnemy.x - p.x) * t, p.y + (pointNewEnemy.y - p.y) * t, p.z});
    // A change that arrives outside play stays pending, as mesRunAniOld is only brought up to date
    // here.
    if (mesRunAniNow != mesRunAniOld && s == StatusGame::play) {
        PlayAnimation();
        mesRunAniOld = mesRunAniNow;
    }
    ReturnRunBasic();
}

// ------------------------------------------------------------------ depth moves

void EnemyController::MoveNearFarFollow() {
    // Taken once when the move begins, so later changes of game speed do not affect a glide under
    // way.
    speedMove = Modules::speedGame * static_cast<float>(speedMoveNearFar);
    if (oldDistanceEnemy == 1) {
        if (playAudio) {
            Modules::PlayAudioClipFree(Modules::audioPoNear, false);
            SoundCaptions::Warn("chaser", transform().position());
        }
        pointFinalMove = pointZNear;
        sightCheckMove = 1;
        ShowMesh();
    } else if (oldDistanceEnemy == 2) {
        if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoFar, false);
        pointFinalMove = pointZFar;
        // The mesh stays visible while the chaser falls back; RunMoveNearFarFollow hides it on
        // arrival.
        sightCheckMove = -1;
    }
    mesMoveNearFar = true;
}

void EnemyController::RunMoveNearFarFollow() {
    if (!mesMoveNearFar) return;
    const glm::vec3 p = transform().position();
    const float step = speedMove * vel::Time::deltaTime();
    const float d = pointFinalMove - p.z;
    // The last step snaps onto the goal. With a step of 0.5, going from -10 to -4 first gives
    // -9.5, and anything within 0.5 of -4 becomes exactly -4.
    const float z = std::fabs(d) <= step ? pointFinalMove : p.z + (d > 0.0f ? step : -step);
    transform().setPosition({p.x, p.y, z});
    // The sign of the move turns the remaining way into a positive number, so zero or less means
    // arrived in either direction.
    if ((pointFinalMove - z) * static_cast<float>(sightCheckMove) <= 0.0f) {
        mesMoveNearFar = false;
        // Out of sight only once it has dropped all the way back.
        if (oldDistanceEnemy == 2) HideMesh();
    }
}

// ------------------------------------------------------------------ clips

void EnemyController::CallAniNew(const std::string& clip, StatusHero typeAni, bool loopAni,
                                 float speedMore, float speedAdd, float maxSpeed) {
    // Without the clip nothing changes: the current animation plays on and mesRunAniNow keeps its
    // value.
    if (!aniEnemy || clip.empty() || !aniEnemy->GetClip(clip)) return;
    mesRunAniNow = typeAni;
    float speed = speedAdd + numEditSpeed * speedMore;
    // A maxSpeed of -1 means no limit. Otherwise, with numEditSpeed and speedMore at 1, a speedAdd
    // of 0.5 gives 1.5, which a limit of 1.3 cuts to 1.3.
    if (maxSpeed != -1.0f) speed = std::min(speed, maxSpeed);
    aniEnemy->Play(clip, speed, loopAni ? vel::WrapMode::Loop : vel::WrapMode::Once);
}

// Returns how many seconds the clip will take, or 0 if nothing was started. A 2 second clip at
// speed 0.5 or -0.5 gives 4; speed 0 is turned away because it would divide by zero.
float EnemyController::CallAniMenu(const std::string& clip, float speedAni) {
    if (!aniEnemy) aniEnemy = gameObject().GetComponent<vel::Animation>();
    if (!aniEnemy || clip.empty() || !aniEnemy->GetClip(clip) || speedAni == 0.0f) return 0.0f;
    aniEnemy->Play(clip, speedAni, vel::WrapMode::Once);
    return aniEnemy->ClipLength(clip) / std::fabs(speedAni);
}

void EnemyController::PlayAnimation() {
    switch (mesRunAniNow) {
        case StatusHero::fall:
            CallAniNew(aniFall, StatusHero::fall, false, 1.0f, 0.0f, -1.0f);
            break;
        case StatusHero::jump:
            CallAniNew(aniJump, StatusHero::jump, false, 1.0f, 0.0f, -1.0f);
            break;
        case StatusHero::run:
            CallAniNew(aniRun, StatusHero::run, true, 1.0f, Modules::moreSpeedAni,
                       Modules::maxSpeedAni);
            break;
        // Any other hero state has no clip of its own here, so whatever is playing carries on.
        default:
            break;
    }
}

// Picks a clip again once a one-shot has ended, following the replayed state. After a fall nothing
// is restarted, and once the game is over the attack or stun clip is left as the last one.
void EnemyController::ReturnRunBasic() {
    if (Modules::statusGame == StatusGame::over) return;
    if (aniEnemy && aniEnemy->isPlaying()) return;
    if (mesRunAniNow == StatusHero::fall) return;
    PlayAnimation();
}

vel::Json EnemyController::Dump() const {
    vel::Json j;
    j["name"] = gameObject().name();
    j["position"] = Vec(transform().position());
    j["pointNewEnemy"] = Vec(pointNewEnemy);
    j["shown"] = MeshShown();
    j["oldDistanceEnemy"] = oldDistanceEnemy;
    j["mesMoveNearFar"] = mesMoveNearFar;
    j["pointFinalMove"] = pointFinalMove;
    j["mesRunAniNow"] = static_cast<int>(mesRunAniNow);
    j["overGame"] = overGame;
    // Once the delay has filled up, this rests at one below timeDelayFollow between physics steps.
    j["replaySteps"] = stepHero.size();
    j["clip"] = aniEnemy ? aniEnemy->currentClip() : std::string();
    return j;
}

}  // namespace vel
