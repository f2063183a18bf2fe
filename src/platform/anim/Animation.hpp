// The clip player: one clip at a time on the object and its named child transforms.
#pragma once

#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/detail/ClipPose.hpp"
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

class Animation : public Behaviour<Animation> {
public:
    // Clips this player knows, by their names.
    void AddClip(AnimationClipPtr clip);
    [[nodiscard]] AnimationClipPtr GetClip(const std::string& name) const;
    // Length in seconds of a known clip; 0 when unknown.
    [[nodiscard]] float ClipLength(const std::string& name) const;

    // Starts a clip from time 0 with this speed and wrap mode (the clip's own wrap mode
    // unless given). Returns false, and logs, for an unknown clip.
    bool Play(const std::string& name, float speed = 1.0f);
    bool Play(const std::string& name, float speed, WrapMode wrap);
    void Stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool IsPlaying(const std::string& name) const;
    [[nodiscard]] const std::string& currentClip() const { return current_; }
    // Time into the clip in seconds (wrapped when looping), and the play speed.
    [[nodiscard]] float time() const;
    void setTime(float seconds);
    [[nodiscard]] float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

    // Scene data: played from Start when set.
    std::string playAutomatically;

    // Advances playback by `dt` seconds (Update does this with the frame time).
    void Step(float dt);
    void Start() override;
    void Update() override;

private:
    std::vector<AnimationClipPtr> clips_;
    AnimationClipPtr clip_;
    std::string current_;
    WrapMode wrap_ = WrapMode::Once;
    float speed_ = 1.0f;
    double time_ = 0.0;  // unwrapped
    bool playing_ = false;
    bool fresh_ = false;  // nothing stepped since Play: events at 0 still due
    unsigned serial_ = 0; // bumped by Play and Stop
    detail::ClipBinding binding_;
};

}  // namespace vel
