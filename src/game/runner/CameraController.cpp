// CameraController: hand-over from the menu animation, the follow step and its tuning.
#include "game/runner/CameraController.hpp"

#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Json.hpp"
#include "platform/render/Camera.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// The camera Main() returns. The first Awake that finds this empty fills it, and only that camera
// clears it again, so a second camera waking meanwhile does not take over.
CameraController* gMain = nullptr;

vel::Json Vec(const glm::vec3& v) {
    return vel::Json::array({v.x, v.y, v.z});
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    // A frame without time changes neither the value nor its velocity, and it must leave here
    // because the clamp below divides by dt.
    if (dt <= 0.0f) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target: a spring that would overshoot stops on it.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        // Output was just set to the target, so this comes to zero and the next step starts from
        // rest.
        velocity = (output - target) / dt;
    }
    return output;
}

// Each axis is its own spring with its own velocity, so one axis can arrive and stop while the
// others are still moving.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float dt) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

CameraController::CameraController() {
    RegisterCalls();
}

// Every public field is listed by hand, so a new one must be added here too. The private shake
// offset, position and clock are left out and start at zero in the copy.
CameraController::CameraController(const CameraController& other)
    : vel::Behaviour<CameraController>(other),
      timeFollow(other.timeFollow),
      originTimeFollow(other.originTimeFollow),
      originDeltaPoint(other.originDeltaPoint),
      originPoint(other.originPoint),
      originAngle(other.originAngle),
      deltaPoint(other.deltaPoint),
      deltaAngle(other.deltaAngle),
      mesStartFollow(other.mesStartFollow),
      velocityPoint(other.velocityPoint),
      velocityRotate(other.velocityRotate),
      objectFollow(other.objectFollow),
      heightBasic(other.heightBasic),
      heightUnder(other.heightUnder),
      numConver(other.numConver),
      heightMaxAllow(other.heightMaxAllow),
      allowFollow(other.allowFollow),
      shakeAmplitude(other.shakeAmplitude),
      shakeDecay(other.shakeDecay),
      shakeCount(other.shakeCount) {}

CameraController::~CameraController() {
    if (gMain == this) gMain = nullptr;
}

// The names registered here must match the strings given to Invoke elsewhere in this class.
void CameraController::RegisterCalls() {
    // The base copy constructor copies the call table; register only once.
    if (HasCall("CheckDoneAnimation")) return;
    RegisterCall("CheckDoneAnimation", &CameraController::CheckDoneAnimation);
    RegisterCall("StartAllowFollow", &CameraController::StartAllowFollow);
}

CameraController* CameraController::Main() {
    return gMain;
}

// Whatever timeFollow holds on waking becomes the value that ResetTimeFollow and CallStart go back
// to, so tuning has to be in place before this runs.
void CameraController::Awake() {
    if (!gMain) gMain = this;
    allowFollow = true;
    originTimeFollow = timeFollow;
}

void CameraController::OnEnable() {
    // Cancelling first keeps repeated enabling from running two polls side by side.
    CancelInvoke();
    Invoke("CheckDoneAnimation", 0.1f);
}

void CameraController::OnDisable() {
    CancelInvoke();
}

void CameraController::OnDestroy() {
    if (gMain == this) gMain = nullptr;
}

void CameraController::RemapReferences(const vel::CloneMap& map) {
    // A copy still points at the object the source camera followed; the map swaps in its
    // counterpart.
    objectFollow = map.Map(objectFollow);
}

void CameraController::CallStart() {
    // Dropped first so that neither an old poll nor the end of an earlier pin fires into the new
    // run. The offsets cleared below are filled again by CheckDoneAnimation.
    CancelInvoke();
    deltaPoint = glm::vec3(0.0f);
    deltaAngle = glm::vec3(0.0f);
    allowFollow = true;
    ResetPointAngle();
    timeFollow = originTimeFollow;
    Invoke("CheckDoneAnimation", 0.1f);
}

void CameraController::ResetPointAngle() {
    transform().setPosition(originPoint);
    transform().setEulerAngles(originAngle);
}

// Asks again every 0.1 seconds until the animator reaches kRunState, then hands the camera to the
// follow step. A missing or disabled animator hands over at once.
void CameraController::CheckDoneAnimation() {
    // A camera without a menu animation has nothing to wait for.
    vel::Animator* animator = gameObject().GetComponent<vel::Animator>();
    if (animator && animator->enabled() && !animator->IsInState(kRunState)) {
        Invoke("CheckDoneAnimation", 0.1f);
        return;
    }
    objectFollow = Modules::mainCharacter;
    // FollowStep refuses to move the camera while the animator is enabled, so without this the
    // follow would never begin.
    if (animator) animator->setEnabled(false);
    mesStartFollow = true;
    // The start position doubles as the offset from the hero: an originPoint of (0, 6, -8) keeps
    // the camera 6 above and 8 behind wherever the hero goes.
    deltaPoint = originDeltaPoint = originPoint;
    deltaAngle = originAngle;
}

void CameraController::ResetTimeFollow() {
    timeFollow = originTimeFollow;
}
void CameraController::ResetDeltaPoint() {
    deltaPoint = originDeltaPoint;
}
void CameraController::ResetDeltaAngle() {
    deltaAngle = originAngle;
}
void CameraController::UpdateDeltaPoint(const glm::vec3& addMore) {
    // Additions pile up until ResetDeltaPoint or a new hand-over restores the offset.
    deltaPoint += addMore;
}
void CameraController::SetObjectFollow(vel::GameObject* newObject) {
    objectFollow = newObject;
}

// Pins the camera for timeStay seconds by switching the follow off. Afterwards it eases back with
// newTimeFollow, which stays in force until ResetTimeFollow or CallStart.
void CameraController::SetPointAngle(const glm::vec3& newPoint, const glm::vec3& newAngle,
                                     float timeStay, float newTimeFollow) {
    allowFollow = false;
    timeFollow = newTimeFollow;
    transform().setPosition(newPoint);
    transform().setEulerAngles(newAngle);
    Invoke("StartAllowFollow", timeStay);
}

void CameraController::StartAllowFollow() {
    allowFollow = true;
}

void CameraController::LateUpdate() {
    // The jolt must come off before the follow step, or the spring would start from the shaken
    // position and carry the shake into the follow itself.
    RemoveShake();
    FollowStep(vel::Time::deltaTime());
    ApplyShake(vel::Time::deltaTime());
}

bool CameraController::SwingsAllowed() {
    return Modules::reducedEffect < 1;
}

void CameraController::Shake(float strength) {
    if (!SwingsAllowed() || strength <= 0.0f) return;
    // Jolts do not add up: 0.3 arriving during 0.5 leaves 0.5. The count still rises for it.
    shakeAmplitude = std::max(shakeAmplitude, strength);
    ++shakeCount;
}

void CameraController::RemoveShake() {
    // Only when nothing else moved the camera since the jolt was added (the menu
    // animation or a pin own the position then).
    if (shakeOffset_ != glm::vec3(0.0f) && transform().position() == shakenPosition_)
        transform().setPosition(shakenPosition_ - shakeOffset_);
    // Cleared even when it was not taken back, so an outdated offset cannot be subtracted in a
    // later frame.
    shakeOffset_ = glm::vec3(0.0f);
}

void CameraController::ApplyShake(float dt) {
    if (shakeAmplitude <= 0.0f) return;
    if (Modules::reducedEffect >= 1) {
        shakeAmplitude = 0.0f;  // the level was lowered mid-shake
        return;
    }
    shakeTime_ += dt;
    // Two unrelated quick wobbles per axis: a jolt, not a sway, and no draw from the
    // game's random sequence.
    const float t = shakeTime_;
    // The weights sum to 1.0 across and 0.9 upwards, so shakeAmplitude is the furthest the camera
    // can be pushed on either axis, in units. Depth is left alone.
    const glm::vec3 wobble{std::sin(t * 71.0f) * 0.7f + std::sin(t * 43.0f + 1.7f) * 0.3f,
                           std::sin(t * 83.0f + 0.6f) * 0.6f + std::sin(t * 37.0f) * 0.3f, 0.0f};
    shakeOffset_ = wobble * shakeAmplitude;
    shakenPosition_ = transform().position() + shakeOffset_;
    transform().setPosition(shakenPosition_);
    // Scaling by exp keeps the fade the same at any frame rate. At a decay of 6 the jolt halves
    // about every 0.12 seconds.
    shakeAmplitude *= std::exp(-shakeDecay * dt);
    // An exponential never reaches zero by itself; the cut-off ends the shake and lets the early
    // return above take over.
    if (shakeAmplitude < 0.01f) shakeAmplitude = 0.0f;
}

void CameraController::FollowStep(float dt) {
    if (!mesStartFollow || !allowFollow) return;
    if (!objectFollow || !vel::GameObject::IsAlive(objectFollow)) return;
    // The menu animation owns the camera until the next hand-over.
    if (auto* animator = gameObject().GetComponent<vel::Animator>();
        animator && animator->enabled())
        return;

    // A local copy, because the roof correction below is worked out afresh each step and must not
    // build up in deltaPoint.
    glm::vec3 offset = deltaPoint;
    const glm::vec3 angleOffset = deltaAngle;
    const vel::Transform& followed = objectFollow->transform();
    const glm::vec3 target = followed.position();

    // Stays null while something other than the main character is followed, which turns off both
    // the roof correction and the balloon tilt.
    const HeroController* hero = objectFollow == Modules::mainCharacter
                                     ? objectFollow->GetComponent<HeroController>()
                                     : nullptr;
    const bool flying = Modules::useJumper || Modules::useRocket || Modules::useCable;
    if (!flying && Modules::statusGame != StatusGame::flyScene && hero && !hero->hideMeshBonus &&
        !Modules::allowUseHoverbike) {
        // Under a roof the camera rises less than the hero, so the roof stays out of view.
        const float y = target.y;
        // With the default heights, a hero at y 4 is 5 above heightBasic, so the offset drops by 5
        // / 2.5 = 2 and the camera rises only 3. Below -1 the reference is heightUnder instead.
        // From heightMaxAllow above the reference the full offset applies, and the spring smooths
        // the change.
        const float h = y < heightBasic ? heightUnder : heightBasic;
        if (y < h + heightMaxAllow) offset.y = deltaPoint.y - (y - h) / numConver;
    }

    vel::Transform& self = transform();
    // Moved before the angles are worked out, since FramingPitch needs this frame's camera
    // position.
    self.setPosition(SmoothDamp(self.position(), target + offset, velocityPoint, timeFollow, dt));
    // Angles as plain numbers, no wrap at 360: the offsets are small and the hero never turns.
    const glm::vec3 angles = self.eulerAngles();
    const glm::vec3 wanted = followed.eulerAngles() + angleOffset;
    glm::vec3 next = SmoothDamp(angles, wanted, velocityRotate, timeFollow, dt);
    if (hero && Modules::statusGame == StatusGame::flyScene) {
        // The balloon ride: the camera tilts with the climb and the fall so the hero
        // never leaves the picture.
        if (const float pitch = FramingPitch(self.position(), target); !std::isnan(pitch)) {
            // Set directly, because a smoothed pitch would lag behind the climb. Zeroing the
            // spring's speed lets the normal follow resume from rest after the ride.
            next.x = pitch;
            velocityRotate.x = 0.0f;
        }
    }
    self.setEulerAngles(next);
}

float CameraController::FramingPitch(const glm::vec3& cameraPos, const glm::vec3& heroPos) const {
    // How far below the middle of the picture a normal run shows the hero.
    if (originDeltaPoint.z >= -0.1f) return std::nanf("");
    // With an originDeltaPoint of (0, 6, -8) and a pitch of 20, the hero is seen 36.9 degrees
    // down, so 16.9 below the middle. A camera 10 above and 8 behind looks 51.3 down and gets a
    // pitch of 34.5.
    const float normalBelow =
        glm::degrees(std::atan2(originDeltaPoint.y, -originDeltaPoint.z)) - originAngle.x;
    const float ahead = heroPos.z - cameraPos.z;
    // With the hero level with the camera or behind it the angle is of no use; NaN tells
    // FollowStep to keep the smoothed pitch.
    if (ahead < 0.1f) return std::nanf("");
    return glm::degrees(std::atan2(cameraPos.y - heroPos.y, ahead)) - normalBelow;
}

vel::Json CameraController::Dump() const {
    vel::Json j;
    j["position"] = Vec(transform().position());
    j["angles"] = Vec(transform().eulerAngles());
    j["timeFollow"] = timeFollow;
    j["originTimeFollow"] = originTimeFollow;
    j["deltaPoint"] = Vec(deltaPoint);
    j["deltaAngle"] = Vec(deltaAngle);
    j["mesStartFollow"] = mesStartFollow;
    j["allowFollow"] = allowFollow;
    j["shake"] = {{"amplitude", shakeAmplitude}, {"count", shakeCount}};
    j["objectFollow"] = objectFollow && vel::GameObject::IsAlive(objectFollow)
                            ? vel::Json(objectFollow->name())
                            : vel::Json(nullptr);
    // In a JSON merge patch null means removal, so heroOnScreen appears in this dump only when it
    // holds coordinates.
    j.merge_patch(DumpFraming());
    return j;
}

vel::Json CameraController::DumpFraming() const {
    vel::Json j;
    j["pitch"] = transform().eulerAngles().x;
    j["normalPitch"] = originAngle.x;
    // The hero's middle in the picture, 0..1 from the bottom left; null off camera.
    j["heroOnScreen"] = nullptr;
    const vel::Camera* cam = gameObject().GetComponent<vel::Camera>();
    const vel::GameObject* heroObject = Modules::mainCharacter;
    if (!cam || !heroObject || !vel::GameObject::IsAlive(heroObject)) return j;
    const float w = static_cast<float>(vel::Device::ScreenWidth());
    const float h = static_cast<float>(vel::Device::ScreenHeight());
    if (w <= 0.0f || h <= 0.0f) return j;
    const glm::vec3 middle = heroObject->transform().position() + glm::vec3(0.0f, 1.1f, 0.0f);
    const glm::vec4 clip =
        cam->ProjectionMatrix(cam->Aspect(static_cast<int>(w), static_cast<int>(h))) *
        cam->ViewMatrix() * glm::vec4(middle, 1.0f);
    // A point at or behind the camera plane has no place in the picture, and dividing by its w
    // would mirror it into view.
    if (clip.w <= 0.0f) return j;
    // Maps -1..1 to 0..1, so a clip ratio of 0.5 becomes 0.75. Nothing is clamped: a hero in front
    // of the camera but outside the frame gives values below 0 or above 1.
    j["heroOnScreen"] =
        vel::Json::array({0.5f + 0.5f * clip.x / clip.w, 0.5f + 0.5f * clip.y / clip.w});
    return j;
}

}  // namespace vel
