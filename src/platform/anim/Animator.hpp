// The state-machine animator: named states with clips, switched by triggers.
#pragma once

#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/detail/ClipPose.hpp"
#include "platform/core/Component.hpp"

#include <set>
#include <string>

namespace vel {

enum class AnimatorUpdateMode {
    Normal,        // game time: stops while the time scale is 0
    UnscaledTime,  // real time: dialogs animate while the game is paused
};

class Animator : public Behaviour<Animator> {
public:
    AnimatorControllerPtr controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;

    // A trigger stays set until a transition uses it or it is reset.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    [[nodiscard]] bool IsTriggerSet(const std::string& name) const;
    // Starts a state from its beginning; false, and logs, for an unknown state.
    bool Play(const std::string& state);
    [[nodiscard]] const std::string& currentStateName() const { return state_; }
    [[nodiscard]] bool IsInState(const std::string& state) const { return state_ == state; }
    // Time in the current state as a fraction of its clip (1 = one whole clip).
    [[nodiscard]] float normalizedTime() const;

    // Takes transitions, advances the state by `dt` seconds, fires events, poses.
    void Step(float dt);
    void OnEnable() override;
    void Update() override;

private:
    void Enter(const AnimatorState& s);
    const AnimatorState* current() const;

    std::string state_;
    double time_ = 0.0;
    bool fresh_ = false;
    unsigned serial_ = 0;
    std::set<std::string> triggers_;
    detail::ClipBinding binding_;
};

}  // namespace vel
