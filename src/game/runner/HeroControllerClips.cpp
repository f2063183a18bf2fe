// HeroController: which clip plays, and the run family that follows a power-up starting or ending.
#include "game/runner/HeroController.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/detail/HeroHelpers.hpp"
#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/GameObject.hpp"

#include <algorithm>
#include <optional>

namespace vel {

using detail::Playing;

namespace {

// The run families a magnet switches between, both ways, and the clip speed of the run
// after the switch (the ground runs play slower than the flights).
struct MagnetTwins {
    TypeAniRun plain;
    TypeAniRun magnet;
    // A factor on the character's numSpeedAni, not a final speed; CallAniNew does the multiplying.
    float speedMore;
};

// A family stands in one row at most, so the search in MagnetTwin can stop at its first match. One
// speed serves both directions, since both twins are the same kind of run.
constexpr MagnetTwins kMagnetTwins[] = {
    {TypeAniRun::runNormal, TypeAniRun::runMagnet, 0.6f},
    {TypeAniRun::runSkis, TypeAniRun::runSkisMagnet, 0.6f},
    {TypeAniRun::runRocket, TypeAniRun::runRocketMagnet, 1.0f},
    {TypeAniRun::runCable, TypeAniRun::runCableMagnet, 1.0f},
};

// Moves `family` to its twin with (`magnet`) or without the magnet and returns the clip
// speed of the new run; a family without a twin (the jumper, the bonus road, a family that
// already is the one asked for) stays and gets nothing.
std::optional<float> MagnetTwin(TypeAniRun& family, bool magnet) {
    for (const MagnetTwins& t : kMagnetTwins) {
        // The family is compared with the side being left. Asked for the magnet, runSkis matches
        // `plain` in the second row and becomes runSkisMagnet at 0.6, while runSkisMagnet itself
        // matches nothing and stays.
        if (family != (magnet ? t.plain : t.magnet)) continue;
        family = magnet ? t.magnet : t.plain;
        return t.speedMore;
    }
    return std::nullopt;
}

}  // namespace

// ============================================================ clip selection

void HeroController::CallAniNew(const std::string& clip, TypeAniRun typeAni, bool loopAni,
                                float speedMore, float speedAdd, float maxSpeed) {
    // A missing clip leaves everything as it was, mesAniRunNow included, so that field keeps
    // naming the clip last started through here.
    if (!aniHero || clip.empty() || !aniHero->GetClip(clip)) return;
    // With the default numSpeedAni of 3, a speedMore of 0.6 and a speedAdd of 0.5 give 0.5 + 1.8 =
    // 2.3. The cap is applied to the sum, and a maxSpeed of -1 means no cap.
    float speed = speedAdd + numSpeedAni * speedMore;
    if (maxSpeed != -1.0f) speed = std::min(speed, maxSpeed);
    mesAniRunNow = typeAni;
    aniHero->Play(clip, speed, loopAni ? vel::WrapMode::Loop : vel::WrapMode::Once);
}

// The result is the time of one pass: a clip of 2 seconds at speed 4 gives 0.5. A speed of 0 is
// turned away before the division. mesAniRunNow is not touched, so the run logic does not notice
// clips played this way. The lookup of the Animation lets it work before Awake has run.
float HeroController::CallAniMenu(const std::string& clip, float speedAni, bool loopAni) {
    if (!aniHero) aniHero = gameObject().GetComponent<vel::Animation>();
    if (!aniHero || clip.empty() || !aniHero->GetClip(clip) || speedAni == 0.0f) return 0.0f;
    aniHero->Play(clip, speedAni, loopAni ? vel::WrapMode::Loop : vel::WrapMode::Once);
    return aniHero->ClipLength(clip) / speedAni;
}

bool HeroController::CheckAniRunBasic() const {
    // The test relies on the enum order: all values from runNormal to runJumper count as basic
    // runs, so a new value placed between them becomes one too.
    const int v = static_cast<int>(mesAniRunNow);
    return v >= static_cast<int>(TypeAniRun::runNormal) &&
           v <= static_cast<int>(TypeAniRun::runJumper);
}

// Clips from jumpNormal to fallJumper in the enum may not give way to the run by themselves when
// they end; SetReturnRunBasic asks this for automatic returns.
bool HeroController::CheckAniAllowReturnRun() const {
    const int v = static_cast<int>(mesAniRunNow);
    return !(v >= static_cast<int>(TypeAniRun::jumpNormal) &&
             v <= static_cast<int>(TypeAniRun::fallJumper));
}

// A jump clip still counts after it has finished playing, because mesAniRunNow changes when
// another clip starts and not when one ends.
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
    // The method returns a reference, so the empty name has to outlive the call. CallAniNew
    // ignores an empty name, which makes an unlisted family harmless.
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

// Run clips loop and take the shared speed share and cap from Modules, unlike the one-shot clips,
// which mostly play at the character's own speed.
void HeroController::PlayRunClip(TypeAniRun family, float speedMore) {
    CallAniNew(RunClipOf(family), family, true, speedMore, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
}

void HeroController::PlayRandom(const ClipList& clips, TypeAniRun typeAni, float speedMore) {
    // An empty list returns before the draw, so it takes no number from the run's random source.
    if (clips.empty()) return;
    // The upper bound has to be exclusive: three clips need an index from 0 to 2.
    const int i = RunRandom::Play().Range(0, static_cast<int>(clips.size()));
    CallAniNew(clips[static_cast<size_t>(i)], typeAni, false, speedMore, 0.0f, -1.0f);
}

void HeroController::ReturnRunBasic() {
    // Read once for all the tests below. Looped clips keep playing, so false normally means that a
    // one-shot clip has run out and something must follow it.
    const bool playing = aniHero && aniHero->isPlaying();
    if (Modules::statusGame == StatusGame::flyScene && !playing) {
        // The landing clip has ended: the run clip is chosen first, then the game goes back to
        // play. `playing` is stale by now, but a run clip just started passes CheckAniRunBasic, so
        // the last test of this method does not start it again.
        if (mesAniRunNow == TypeAniRun::balloonDown) {
            SetReturnRunBasic(true);
            Modules::statusGame = StatusGame::play;
        } else if (mesAniRunNow == TypeAniRun::balloonUp) {
            // Starting the driver clip moves mesAniRunNow on from balloonUp, so FlyBalloon is
            // called once per rise and not on the following frames.
            CallAniNew(aniDriver, TypeAniRun::balloonDriver, true, 1.0f, 0.0f,
                       Modules::maxSpeedAni);
            FlyBalloon();
        }
    }
    if (Modules::statusGame == StatusGame::over && statusHero == StatusHero::fallB && !playing)
        ShowPanelCrack();
    // The usual way back to running: during play, a one-shot clip that is not a basic run has
    // ended. Jump and fall clips are still held back inside SetReturnRunBasic.
    if (Playing() && !CheckAniRunBasic() && !playing) SetReturnRunBasic(true);
}

void HeroController::ShowPanelCrack() {
    vel::GameObject* panel = Modules::panelCrackGlass;
    // ReturnRunBasic calls this on each frame after such a crash; the test for an open panel keeps
    // the sound and the camera change to the first of them.
    if (!panel || panel->activeSelf()) return;
    panel->SetActive(true);
    Modules::PlayAudioClipFree(Modules::audioBrokenGlass, false);
    if (CameraController* cam = CameraController::Main()) cam->timeFollow = cam->originTimeFollow;
}

void HeroController::SetReturnRunBasic(bool autoReturn) {
    // ResetDown acts on the hero as well as answering, and as the first operand it runs on the
    // bonus road too. When it returns true, no run clip is started here.
    if (ResetDown(true, true) || overBonusRoad) return;
    // A jump clip that ends in mid-air must not turn into a run. Callers that pass false skip this
    // test and force the run.
    if (autoReturn && !CheckAniAllowReturnRun()) return;
    // After the board call the run starts at the full numSpeedAni, without the shared speed share
    // or cap: 3 with the default, against 1.8 plus that share for a normal ground run.
    if (mesAniRunNow == TypeAniRun::callSkis) {
        if (typeAniRun == TypeAniRun::runSkisMagnet || typeAniRun == TypeAniRun::runSkis)
            CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 1.0f, 0.0f, -1.0f);
        RemoveSpeedSlow();
        statusHero = StatusHero::run;
        return;
    }
    // Ground runs play at 0.6 and the rest at 1.0, the same factors as in kMagnetTwins; change the
    // two places together.
    const bool slow = typeAniRun == TypeAniRun::runNormal || typeAniRun == TypeAniRun::runMagnet ||
                      typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet;
    PlayRunClip(typeAniRun, slow ? 0.6f : 1.0f);
    // The counterpart of HideBoard: a board hidden for a flight reappears once the hero is back in
    // a board family. It may have been destroyed in the meantime, hence the liveness test.
    if ((typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet) &&
        skisHide && vel::GameObject::IsAlive(skisHide))
        skisHide->SetActive(true);
    statusHero = StatusHero::run;
    // This stays last, because the run clip and the run status set above would overwrite whatever
    // a buffered command starts.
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
    // The status changes even when the family has no fall clip, as with the flights, or when the
    // clip is missing.
    statusHero = StatusHero::fall;
}

void HeroController::SetAniMoveSide(bool left) {
    // No side step in the air unless flying; none while falling either.
    if (!doneJumpHero && !InFlight()) return;
    if (checkFalling) return;
    // Side steps are slowed to three quarters of the character's speed: 2.25 with the default
    // numSpeedAni of 3.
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
        // The cable families hold lists of side clips, so one is drawn at random; the other
        // families have one clip per side.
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
    // Power shoes pick a separate list, with no fallback: if that list is empty, no jump clip
    // plays even though the normal list has some.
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
    // Only the four ground families have roll clips. For the others the current clip simply goes
    // on.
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
    // The range gives 0 or 1, one value for each side.
    if (RunRandom::Play().Range(0, 2) == 0)
        CallAniNew(aniSideLeft, TypeAniRun::seeSideLeft, false, 1, 0, -1);
    else
        CallAniNew(aniSideRight, TypeAniRun::seeSideRight, false, 1, 0, -1);
}

void HeroController::SetAniWall(bool left) {
    using T = TypeAniRun;
    // The magnet flag decides here, not typeAniRun, and both choices are board clips, so this is
    // meant for a hero riding a board.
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
        // The catch clip also serves any falling type not named above.
        default:
            CallAniNew(aniDieCatch, TypeAniRun::dieCatch, false, 1, 0, -1);
            break;
    }
}

void HeroController::SetAniAddMagnet() {
    // The twin is written straight into typeAniRun, so the family changes even if its clip is
    // missing. During a jumper flight nothing matches and the flight look stays; SetAniAfterFall
    // picks the magnet up later from its flag.
    if (const std::optional<float> speedMore = MagnetTwin(typeAniRun, true))
        PlayRunClip(typeAniRun, *speedMore);
    ResetDown(false, false);
}

// The way back through the same table: runRocketMagnet becomes runRocket at 1.0. ResetDown follows
// whether or not a twin was found.
void HeroController::SetAniRemoveMagnet() {
    if (const std::optional<float> speedMore = MagnetTwin(typeAniRun, false))
        PlayRunClip(typeAniRun, *speedMore);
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
    // This switch uses 0.6 of the character's speed without the shared speed share: 1.8 with the
    // default.
    CallAniNew(RunClipOf(typeAniRun), typeAniRun, true, 0.6f, 0.0f, -1.0f);
    ResetDown(false, false);
}

void HeroController::HideBoard() {
    // skisHide is replaced only when a board was really handed back, so a second flight that finds
    // none to hide keeps the pointer that SetReturnRunBasic needs to show the board again.
    if (vel::GameObject* board = Modules::HideModelUseItem(&gameObject(), "Skis")) skisHide = board;
}

// Flights exclude each other, so the cable's panel, flag and model and the jumper's flag go before
// the rocket look is chosen. useRocket is not set here; that is left to the caller.
void HeroController::SetAniAddRocket() {
    RemoveProgress(TypeItems::hoverbike);
    HideBoard();
    if (Modules::useCable) {
        Modules::useCable = false;
        Modules::RemoveModelUseItem(&gameObject(), "Cable");
    }
    Modules::useJumper = false;
    // The magnet is read from its flag, not from the old family, because a jumper flight does not
    // show in its family whether a magnet is on.
    typeAniRun = Modules::useMagnet ? TypeAniRun::runRocketMagnet : TypeAniRun::runRocket;
    PlayRunClip(typeAniRun, 1.0f);
}

// The mirror image of SetAniAddRocket, with the rocket as the flight that has to give way. The
// board is hidden, not removed, so it can return after the ride.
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
    // Set after the other flights are ended, so that nothing done while ending them can replace
    // the jumper family.
    typeAniRun = TypeAniRun::runJumper;
    // Played once rather than looped, unlike the rocket and cable runs.
    CallAniNew(aniRunJumper, TypeAniRun::runJumper, false, 1.0f, 0.0f, -1.0f);
    ResetDown(false, false);
}

void HeroController::SetAniAddBonus() {
    // The panels are ended first, then the items themselves; the calls pass false for `setAni`, as
    // the bonus clip follows at once.
    for (TypeItems k : {TypeItems::hoverboard, TypeItems::sneaker, TypeItems::magnet,
                        TypeItems::xpoint, TypeItems::jetpack, TypeItems::hoverbike})
        RemoveProgress(k);
    RemoveSkisItem(false);
    RemovePowerItem();
    RemoveMagnetItem(false);
    RemoveXPointItem();
    RemoveCableItem(false);
    RemoveRocketItem(false);
    // The family is the normal run although the bonus clip plays: the power-ups are gone, so this
    // is the run to return to after the bonus road.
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
    // Comes after the flight flags are cleared and leaves a ground family to land in. Board and
    // magnet are kept: with both in use it is runSkisMagnet.
    SetAniAfterFall();
    // This must not loop, because ReturnRunBasic waits for its end to start the driver clip and
    // the ride.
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
    // The fall clip depends on the flight family, so the family changes last. Done first,
    // runRocket would already be runNormal or a board run, and no fall clip would be found.
    SetAniAfterFall();
}

// Rebuilds the ground family from the flags alone and plays nothing; the clip follows with the
// next return to running. A board that ran out during the flight is thus left out, and a magnet
// picked up on the way is included.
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

}  // namespace vel
