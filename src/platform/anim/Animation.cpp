// Clip playback with loop, once and clamp modes.
#include "platform/anim/Animation.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"

#include <cmath>

namespace vel {

// Plays one clip at a time: Play picks a clip by name and poses the object at time 0, then Update
// moves it on through Step, which fires the events it passed and applies the new pose. time_ runs
// on unwrapped, and time() folds it for looping clips. Play and Stop bump serial_, by which Step
// notices that an event it fired has stopped or restarted the player.
void Animation::AddClip(AnimationClipPtr clip) {
    if (!clip) return;
    for (auto& c : clips_) {
        if (c->name == clip->name) {
            // clip_ holds its own pointer, so a clip that is playing runs on in its old form until
            // the next Play.
            c = std::move(clip);
            return;
        }
    }
    clips_.push_back(std::move(clip));
}

AnimationClipPtr Animation::GetClip(const std::string& name) const {
    for (auto& c : clips_) {
        if (c->name == name) return c;
    }
    return nullptr;
}

float Animation::ClipLength(const std::string& name) const {
    auto c = GetClip(name);
    return c ? c->length : 0.0f;
}

bool Animation::Play(const std::string& name, float speed) {
    auto c = GetClip(name);
    // An unknown name still goes on, so that the other overload logs it and returns false.
    return Play(name, speed, c ? c->wrapMode : WrapMode::Once);
}

bool Animation::Play(const std::string& name, float speed, WrapMode wrap) {
    auto c = GetClip(name);
    if (!c) {
        log::Warn("Anim", "'{}' has no clip named '{}'", gameObject().name(), name);
        return false;
    }
    clip_ = c;
    current_ = name;
    wrap_ = wrap;
    speed_ = speed;
    time_ = 0.0;
    playing_ = true;
    fresh_ = true;
    ++serial_;
    binding_.Apply(*clip_, 0.0f, gameObject());
    return true;
}

void Animation::Stop() {
    playing_ = false;
    ++serial_;
}

bool Animation::IsPlaying(const std::string& name) const { return playing_ && current_ == name; }

float Animation::time() const {
    if (!clip_) return 0.0f;
    // With length 0.6, a time_ of 1.5 reads as 0.3. The length test keeps fmod from a zero
    // divisor, which would give NaN.
    if (wrap_ == WrapMode::Loop && clip_->length > 0.0f) {
        return float(std::fmod(time_, double(clip_->length)));
    }
    return float(time_);
}

void Animation::setTime(float seconds) {
    time_ = seconds;
    if (clip_) binding_.Apply(*clip_, time(), gameObject());
}

void Animation::Start() {
    if (!playAutomatically.empty() && !playing_) Play(playAutomatically, speed_);
}

void Animation::Update() { Step(Time::deltaTime()); }

void Animation::Step(float dt) {
    if (!playing_ || !clip_) return;
    const double len = clip_->length;
    const double before = time_;
    time_ += double(dt) * double(speed_);
    if (time_ < 0.0) time_ = 0.0;
    const bool loop = wrap_ == WrapMode::Loop;
    double until = time_;
    // Going from 0.5 to 0.7 in a clip of length 0.6, a single play looks for events up to 0.6,
    // while a loop passes 0.7 on.
    if (!loop && until > len) until = len;
    bool includeFrom = fresh_;
    fresh_ = false;
    // An event may stop or restart the player: then this step's pose is not wanted.
    const AnimationClipPtr clip = clip_;
    const unsigned serial = serial_;
    // Played backwards, time stops at 0 and no events fire.
    if (speed_ > 0.0f) detail::FireEvents(*clip, before, until, loop, includeFrom, gameObject());
    if (serial != serial_) return;
    binding_.Apply(*clip_, time(), gameObject());
    // ClampForever stays playing past the end; Once ends here, after its last pose is applied.
    if (wrap_ == WrapMode::Once && time_ >= len) {
        time_ = len;
        playing_ = false;
    }
}

}  // namespace vel
