// EnemyController: the chaser who runs behind the hero. It replays the hero's lane and
// height a few physics steps late and shows how close it is (Modules::distanceEnemy);
// whether the hero is caught is decided by the hero's own collision handling.
#pragma once

#include "game/runner/StatusHero.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"
#include "platform/io/JsonFwd.hpp"

#include <deque>
#include <string>

namespace vel {

class Animation;

class HeroController;

class EnemyController : public vel::Behaviour<EnemyController> {
  public:
    // ---- clips (names in the chaser's clip library; empty = none) ----
    vel::Animation* aniEnemy = nullptr;
    std::string aniRun, aniJump, aniFall, aniStan, aniAttack, aniIdleStart;
    float numEditSpeed = 0.75f;

    // ---- replay ----
    StatusHero mesRunAniNow = StatusHero::run;  // the delayed hero status shown now
    StatusHero mesRunAniOld = StatusHero::run;  // the status a clip was last started for
    glm::vec3 detalPoint{0.0f};                 // hero minus chaser, taken at the restart
    int timeDelayFollow = 10;                   // replay starts at this many records: 9 steps late
    bool playAudio = true;
    std::deque<glm::vec3> stepHero;
    std::deque<StatusHero> aniHero;

    // ---- depth ----
    int speedMoveNearFar = 15;
    float pointZNear = -6.0f;  // just behind the hero
    float pointZFar = -30.0f;  // further behind, out of sight
    float pointX = 0.0f;
    int oldDistanceEnemy = 1;
    bool mesMoveNearFar = false;
    bool overGame = false;
    HeroController* myHero = nullptr;
    glm::vec3 pointNewEnemy{0.0f};
    float speedMove = 1.0f;
    float pointFinalMove = 1.0f;
    int sightCheckMove = 1;

    EnemyController();
    EnemyController(const EnemyController& other);
    ~EnemyController() override;

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void ReStart(bool firstStart);
    void SetNearFarPoint(bool newPointX);
    void ShowMesh();
    void HideMesh();
    void MoveNearFarFollow();
    void RunMoveNearFarFollow();
    void PlayAnimation();
    void ReturnRunBasic();
    void CallAniNew(const std::string& clip, StatusHero typeAni, bool loopAni, float speedMore,
                    float speedAdd, float maxSpeed);
    // Plays a clip at `speedAni` once; its playing time in seconds, 0 without it.
    float CallAniMenu(const std::string& clip, float speedAni);

    [[nodiscard]] bool MeshShown() const;
    [[nodiscard]] vel::Json Dump() const;

    // The chaser of the run: the last one created or restarted that still exists.
    [[nodiscard]] static EnemyController* Main();

  private:
    [[nodiscard]] static bool Running();
};

}  // namespace vel
