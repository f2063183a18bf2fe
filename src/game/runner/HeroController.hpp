// HeroController: the running character — lanes, jumps, rolls, falls, landings, the
// bounce back, which clip plays, and the contact handling that movement relies on.
//
// Files: HeroController.cpp (start-up and display copies, the per-frame step, restart
// and placement, stop, tutorial, dump) · HeroControllerMovement.cpp (commands, lane
// change, roll, bounce back) · HeroControllerJump.cpp (jump and hover, falls, landing and
// ground tests, rigid-body modes) · HeroControllerContacts.cpp (contacts, timed checks,
// crashes) · HeroControllerItems.cpp (hoverboard call, pickups, power-up ends, flights) ·
// HeroControllerRides.cpp (bonus road, balloon ride) · HeroControllerClips.cpp (clip
// selection). Helpers they share: detail/HeroHelpers.hpp.
#pragma once

#include "game/runner/StatusHero.hpp"
#include "game/runner/TypeAniRun.hpp"
#include "game/runner/TypeCollider.hpp"
#include "game/state/TypeItems.hpp"
#include "game/track/BarrierInformation.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"
#include "platform/io/JsonFwd.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vel {

class Animation;
class Collider;
class GameObject;
class Rigidbody;

class HeroController : public vel::Behaviour<HeroController> {
  public:
    using ClipList = std::vector<std::string>;

    HeroController();
    HeroController(const HeroController& other);

    // ---- catalog (characters page) ----
    std::string idHero = "001";
    std::string codeBody = "N01";
    float costHero = 10000.0f;
    int noteHero = 0;
    std::vector<vel::GameObject*> listObjectHide;  // hidden while riding a board

    // ---- movement tuning (character data) ----
    float numSpeedAni = 3.0f;
    float numSpeedAct = 2.0f;
    TypeAniRun mesAniRunNow = TypeAniRun::runNormal;
    TypeAniRun typeAniRun = TypeAniRun::runNormal;
    vel::GameObject* pointCheckRay = nullptr;
    float moveLeftRight = 5.0f;
    float speedMoveLeftRight = 1.0f;
    float speedMoveBack = 1.0f;
    float jumpNormalHeight = 5.0f, speedJumpNormal = 1.0f;
    float jumpPowerHeight = 7.0f, speedJumpPower = 1.0f;
    float jumpRocketHeight = 20.0f, speedJumpRocket = 1.0f;
    float jumpJumperHeight = 20.0f, speedJumpJumper = 1.0f;
    float jumpCableHeight = 20.0f, speedJumpCable = 1.0f;
    float jumpBonusHeight = 10.0f, speedJumpBonus = 1.0f;
    vel::GameObject* myCollider = nullptr;
    float originScaleY = 1.0f, originScaleX = 1.0f, originPointY = 0.5f;

    // ---- movement state ----
    StatusHero statusHero = StatusHero::run;
    int onlyShowMenu = 0;
    int addMoreMove = 0;  // buffered command: 0 none, 1 left, 2 right, 3 up, 4 down
    bool isDown = false;
    bool mesStartMove = false;
    float speedMove = 1.0f;
    bool doneMoveLeftRight = true;
    bool stopMoveLeftRight = false;
    int sightCheckMove = 1;
    bool mesStartJump = false;
    float speedJump = 1.0f;
    bool doneJumpHero = true;
    bool checkFalling = false;
    float timeLerpJump = 100.0f;
    float maxHeightJump = 100.0f;
    float timeBeginJump = 1.0f;
    float timeFallJumper = 2.0f, countTimeFallJumper = 0.0f;
    float timeFallPower = 0.3f, countTimeFallPower = 0.0f;
    float timeFallNormal = 0.2f, countTimeFallNormal = 0.0f;
    bool hideMeshBonus = false, overBonusRoad = false;
    bool mesStartBack = false;
    float speedBack = 1.0f;
    bool doneBackHero = true;
    int sightCheckBack = 1;
    int handleJumpSkisWall = 0;  // wall ride: 0 none, 1 wall on the left, 2 on the right
    glm::vec3 oldPointBefore{0.0f};
    int numberLaneOld = 0;
    int numberLaneNew = 0;

    // ---- contact bookkeeping ----
    TypeCollider typeCollider = TypeCollider::front;
    const vel::GameObject* checkEnterExitCol = nullptr;  // identity only, never dereferenced
    std::vector<vel::Collider*> listCollCheck;
    vel::GameObject* itemCamera = nullptr;
    // What the last crash ran into (the hero stops at its face).
    vel::GameObject* crashBarrier = nullptr;

    // ---- hoverboard ----
    vel::GameObject* mySkis = nullptr;    // the board model handed to this character
    vel::GameObject* skisNow = nullptr;   // the board attached while riding
    vel::GameObject* skisHide = nullptr;  // the board hidden during a flight

    // ---- balloon ride and tokens (character data: balloonHeight, speedBalloonFly,
    // timeFlying) ----
    vel::GameObject* myHotAirBalloon = nullptr;
    float balloonHeight = 100.0f;
    float speedBalloonFly = 1.0f;
    float speedFlying = 1.0f;
    float timeFlying = 4.0f;  // seconds at balloon height
    float runTimeFlying = 0.0f;
    bool isFlying = false;
    bool mesFlyBalloon = false;
    std::string valueChallenge;
    int indexChallenge = -1;

    // ---- clips (names in the character's clip library; empty = none) ----
    vel::Animation* aniHero = nullptr;
    std::string aniRunNormal, aniRunMagnet, aniRunSkis, aniRunSkisMagnet, aniRunRocket,
        aniRunRocketMagnet, aniRunJumper, aniRunCable, aniRunCableMagnet, aniRunBonus;
    ClipList aniJumpNormal, aniJumpPower, aniJumpMagnet, aniJumpMagnetPower, aniJumpSkis,
        aniJumpSkisPower, aniJumpSkisMagnet, aniJumpSkisMagnetPower;
    ClipList aniDownNormal, aniDownMagnet, aniDownSkis, aniDownSkisMagnet;
    std::string aniLeftNormal, aniRightNormal, aniLeftMagnet, aniRightMagnet, aniLeftRocket,
        aniRightRocket, aniLeftRocketMagnet, aniRightRocketMagnet, aniLeftSkis, aniRightSkis,
        aniLeftSkisMagnet, aniRightSkisMagnet;
    ClipList aniLeftCable, aniRightCable, aniLeftCableMagnet, aniRightCableMagnet;
    std::string aniLeftSkisWall, aniRightSkisWall, aniLeftSkisWallMagnet, aniRightSkisWallMagnet;
    std::string aniFallNormal, aniFallMagnet, aniFallSkis, aniFallSkisMagnet, aniFallRocket,
        aniFallJumper, aniFallCable;
    std::string aniDieFront, aniDieBack, aniDieBackScene, aniDieCatch;
    std::string aniMoveUp, aniMoveDown, aniDriver;
    std::string aniIdleMenu, aniActionMenu, aniOhNoMenu;
    std::string aniSideLeft, aniSideRight, aniCallSkis;

    // The guide panel's texts come from the language tables; the localization side
    // sets this (key name → text in the current language).
    static inline std::function<std::string(const std::string& key)> guideText;

    // ---- engine hooks ----
    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const vel::Collision& collision) override;
    void OnCollisionExit(const vel::Collision& collision) override;
    void OnTriggerEnter(vel::Collider& other) override;
    void RemapReferences(const vel::CloneMap& map) override;

    // ---- operations ----
    void ReStart();
    void ResetStatus();
    void SetupShowMenu(int indexValue);
    void MoveLeft(bool checkMoreMove);
    void MoveRight(bool checkMoreMove);
    void MoveUp(bool checkMoreMove);
    void MoveDown(bool checkMoreMove);
    void MoveHero(bool moveLeft);
    void JumpHero();
    void SetFallJumpHero();
    void BackHero(float timeMore);
    void HandleBackHero(float timeMore);
    void SetDoneMoveLeftRight();
    void SetDoneBackHero();
    bool ResetDown(bool addFore, bool checkDown);
    bool SetFallingAfterAction(bool addFore, bool checkDown);
    void HandleOnTerrain();
    [[nodiscard]] bool CheckNearGround(float heightCheck) const;
    [[nodiscard]] float GetGroundNear() const;
    [[nodiscard]] glm::vec3 GetOldPoint() const { return oldPointBefore; }
    void SetLaneFollowItem(float pointItems);
    void AutoControlLast();
    void AddForceHero(float value);
    void RemoveForceHero(bool sleep);
    void SetRigibodyNormal();
    // Per-frame steps, public so that other parts can reason about their order.
    void RunMoveHero();
    void RunJumpHero();
    void RunBackHero();

    // ---- contacts and timed checks ----
    // The class of a contact at world point `point` with `other` (Algorithm of the
    // contact-begin handler, without its effects).
    [[nodiscard]] TypeCollider ClassifyContact(const vel::GameObject& other, const glm::vec3* point,
                                               const BarrierInformation* bi) const;
    void GetCollWhenBack();
    void RemoveSpeedSlow();
    void ColliderObjectSlowSpeed();
    void UpdateFarEnemy();
    void CheckCeintBlock();
    // The hero left the world (fell off or past the edge): a crash like any other.
    void FellOutOfWorld();
    // A crash: the hero dies as `typeDie` says and the save-me offer follows.
    void ColliderWithBarrier(TypeFalling typeDie);
    void ShowBoxSaveMe();
    void SetBackObjectFollow();
    // A hoverboard absorbs a crash: the road around is cleared and the board is used up.
    void RebornSkis();
    // The cracked-screen effect after being thrown into the camera.
    void ShowPanelCrack();
    // Hides the guide panel at the end of the first-run tutorial.
    void RemoveGuide();

    // Stops the run where it is (end of an online race).
    void SetStopGame();

    // ---- hoverboard ----
    void UseSkis();

    // ---- pickups and power-ups ----
    // Applies one item; `pointXItems` is the item's x; `useBuy` when started from stock.
    void RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy);
    void RemoveSkisItem(bool setAni);
    void RemovePowerItem();
    void RemoveMagnetItem(bool setAni);
    void RemoveXPointItem();
    void RemoveRocketItem(bool setAni);
    void RemoveJumperItem(bool setAni);
    void RemoveCableItem(bool setAni);
    // Ends every progress panel of that kind, with its end action.
    static void RemoveProgress(TypeItems codeItem);
    void CreateEffectItemFly(float factor);
    void RemoveEffectItemFly();
    void UpdateXPoint();
    // A continue: every worn model goes and the multiplier's share is taken back.
    void ResetItemUse();
    void AudoHideChallenge();
    // ---- bonus road ----
    void SetDownBonusRoad(int typeAni);
    void CheckEffectBonusDone();
    // ---- balloon ride ----
    void FlyBalloon();
    void RunFlyBalloon();
    void SetFallBalloon();
    void DestroyBalloon();

    // ---- clips ----
    void CallAniNew(const std::string& clip, TypeAniRun typeAni, bool loopAni, float speedMore,
                    float speedAdd, float maxSpeed);
    float CallAniMenu(const std::string& clip, float speedAni, bool loopAni);
    [[nodiscard]] bool CheckAniRunBasic() const;
    [[nodiscard]] bool CheckAniAllowReturnRun() const;
    [[nodiscard]] bool CheckAniAllowJump() const;
    [[nodiscard]] bool CheckAniAllowDown() const;
    [[nodiscard]] bool CheckAniAllowSkis() const;
    void ReturnRunBasic();
    void SetReturnRunBasic(bool autoReturn);
    void SetAniFalling();
    void SetAniAddMagnet();
    void SetAniRemoveMagnet();
    void SetAniRemoveSkis();
    void SetAniAddRocket();
    void SetAniAddCable();
    void SetAniAddJumper();
    void SetAniAddBonus();
    void SetAniAddBalloon();
    void SetAniRemoveJumperRocketCable();
    void SetAniAfterFall();
    void SetAniMoveSide(bool left);
    void SetAniJump();
    void SetAniDown();
    void SetAniSeeSide();
    void SetAniWall(bool left);
    void SetAniDie(TypeFalling typeDie);

    // State for the headless dump.
    [[nodiscard]] vel::Json Dump() const;
    // The front of the hero's model and the face of what the last crash ran into.
    [[nodiscard]] vel::Json DumpCrashReach() const;
    // Slides the track back so that a barrier just crashed into stands at the hero's front.
    void StopAtBarrierFace(const vel::GameObject& barrier);
    // How far forward (world z) the hero's drawn model reaches now.
    [[nodiscard]] float ModelReachZ() const;

  private:
    void RegisterCalls();
    [[nodiscard]] vel::Rigidbody* body() const;
    [[nodiscard]] bool InFlight() const;
    [[nodiscard]] glm::vec3 RayOrigin() const;
    void MoveTowardX(float targetX, float maxStep);
    void ShowGuide(const std::string& key, const glm::vec3* arrowAngles, bool hideArrow);
    void PlayRunClip(TypeAniRun family, float speedMore);
    [[nodiscard]] const std::string& RunClipOf(TypeAniRun family) const;
    void PlayRandom(const ClipList& clips, TypeAniRun typeAni, float speedMore);
    void ResetCameraFollow() const;
    void PickUp(vel::GameObject& item);
    void ApplyMissionToken();
    void ApplyChallengeToken();
    void ApplyBonusBox();
    void AddScoreBooster();
    [[nodiscard]] bool BonusEffectShown() const;
    void BonusTop();
    void SetHeroShown(bool shown);
    void HideBoard();
    void Panel(TypeItems codeItem, int icon) const;
    void SetCameraFollow(float time) const;
    void ResetCameraPitch() const;
};

// The hero of the run (Modules::mainCharacter's controller), or null.
[[nodiscard]] HeroController* MainHero();

}  // namespace vel
