// CameraController: the main camera takes over from its menu animation and follows the
// hero with a fixed offset, smoothed by a critically damped spring.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"
#include "platform/io/JsonFwd.hpp"

namespace vel {

class GameObject;

class CameraController : public vel::Behaviour<CameraController> {
  public:
    CameraController();
    CameraController(const CameraController& other);
    ~CameraController() override;

    float timeFollow = 0.25f;
    float originTimeFollow = 0.25f;
    glm::vec3 originDeltaPoint{0.0f};
    glm::vec3 originPoint{0.0f};
    glm::vec3 originAngle{0.0f};
    glm::vec3 deltaPoint{0.0f};
    glm::vec3 deltaAngle{0.0f};
    bool mesStartFollow = false;
    glm::vec3 velocityPoint{0.0f};
    glm::vec3 velocityRotate{0.0f};
    vel::GameObject* objectFollow = nullptr;
    float heightBasic = -1.0f;
    float heightUnder = -20.7f;
    float numConver = 2.5f;
    float heightMaxAllow = 15.0f;
    bool allowFollow = true;
    // Screen shake: how far the camera jolts now (units), how fast that dies away (per
    // second) and how many shakes there have been. Only at the full level of effects.
    float shakeAmplitude = 0.0f;
    float shakeDecay = 6.0f;
    int shakeCount = 0;

    // The animator state in which the menu animation hands the camera over.
    static constexpr const char* kRunState = "CameraMenuRun";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void CallStart();
    void ResetPointAngle();
    void CheckDoneAnimation();
    void ResetTimeFollow();
    void ResetDeltaPoint();
    // The angle offset back to the one of a normal run (a flight tilts it level).
    void ResetDeltaAngle();
    void UpdateDeltaPoint(const glm::vec3& addMore);
    void SetObjectFollow(vel::GameObject* newObject);
    void SetPointAngle(const glm::vec3& newPoint, const glm::vec3& newAngle, float timeStay,
                       float newTimeFollow);
    void StartAllowFollow();
    // A jolt of this strength (units at its peak): crashes shake the picture. Nothing at
    // a reduced level of effects.
    void Shake(float strength);
    // Whether the camera may swing away from its normal follow for effect (to a gate, or
    // snapping onto the hero in a crash): only at the full level of effects.
    [[nodiscard]] static bool SwingsAllowed();
    // The follow step with an explicit frame time (LateUpdate passes the frame's).
    void FollowStep(float dt);

    [[nodiscard]] vel::Json Dump() const;
    // The pitch a normal run shows and where the followed hero sits in the picture.
    [[nodiscard]] vel::Json DumpFraming() const;

    // The camera of the run: the first one that woke and still lives.
    [[nodiscard]] static CameraController* Main();

  private:
    void RegisterCalls();
    // Takes back last frame's jolt before the follow step, and adds this frame's after it.
    void RemoveShake();
    void ApplyShake(float dt);
    glm::vec3 shakeOffset_{0.0f};
    glm::vec3 shakenPosition_{0.0f};
    float shakeTime_ = 0.0f;
    // Up in the balloon the camera climbs and falls behind the hero; the pitch that
    // keeps the hero where a normal run shows it, or NaN when there is none.
    [[nodiscard]] float FramingPitch(const glm::vec3& cameraPos, const glm::vec3& heroPos) const;
};

// One critically damped spring step (the value never overshoots the target).
[[nodiscard]] float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                               float dt);
[[nodiscard]] glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target,
                                   glm::vec3& velocity, float smoothTime, float dt);

}  // namespace vel
