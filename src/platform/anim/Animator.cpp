// Animator states, trigger and exit-time transitions, events.
#include "platform/anim/Animator.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"

#include <cmath>

namespace vel {

// Runs a state machine over animation clips. Update picks scaled or unscaled frame time and hands
// it to Step, which tries trigger transitions, advances the clock, fires clip events, poses the
// objects and last tries exit-time transitions. Every state change, from Play or from a
// transition, goes through Enter, which restarts the clock and raises serial_. Step compares that
// serial around the events, because an event handler may itself switch the state.
void Animator::SetTrigger(const std::string& name) { triggers_.insert(name); }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }
bool Animator::IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }

const AnimatorState* Animator::current() const {
    return controller ? controller->Find(state_) : nullptr;
}

// Poses the first frame at once, so the new state shows before the next Step. The serial rises
// even when the same state is entered again, which a comparison of names would miss.
void Animator::Enter(const AnimatorState& s) {
    state_ = s.name;
    time_ = 0.0;
    fresh_ = true;
    ++serial_;
    if (s.clip) binding_.Apply(*s.clip, 0.0f, gameObject());
}

bool Animator::Play(const std::string& state) {
    const AnimatorState* s = controller ? controller->Find(state) : nullptr;
    if (!s) {
        log::Warn("Anim", "'{}': animator has no state named '{}'", gameObject().name(), state);
        return false;
    }
    Enter(*s);
    return true;
}

float Animator::normalizedTime() const {
    const AnimatorState* s = current();
    // Without a usable clip length the result is 0 until time has passed and 1 after that, so exit
    // times up to 1 still work.
    if (!s || !s->clip || s->clip->length <= 0.0f) return float(time_ > 0.0 ? 1.0 : 0.0);
    // The clock is not wrapped for loops: 5 seconds into a 2 second clip gives 2.5.
    return float(time_ / double(s->clip->length));
}

void Animator::OnEnable() {
    // The state_ check lets a re-enabled animator carry on where it was instead of restarting.
    if (controller && state_.empty() && !controller->defaultState.empty()) Play(controller->defaultState);
}

void Animator::Update() {
    Step(updateMode == AnimatorUpdateMode::Normal ? Time::deltaTime() : Time::unscaledDeltaTime());
}

void Animator::Step(float dt) {
    if (!controller) return;
    if (state_.empty()) {
        if (!Play(controller->defaultState)) return;
    }
    // Trigger transitions first: specific ones from this state, then from any state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : controller->transitions) {
            bool fromHere = pass == 0 ? t.from == state_ : t.from == "Any";
            // A negative exitTime marks a pure trigger transition; one with both a trigger and an
            // exit time is left to the loop at the end.
            if (!fromHere || t.trigger.empty() || t.exitTime >= 0.0f || !IsTriggerSet(t.trigger)) continue;
            triggers_.erase(t.trigger);
            // From any state into the state already playing: the trigger is used up.
            if (pass == 1 && t.to == state_) return;
            const AnimatorState* to = controller->Find(t.to);
            if (to) Enter(*to);
            return;
        }
    }
    const AnimatorState* s = current();
    if (!s) return;
    const double before = time_;
    time_ += double(dt) * double(speed) * double(s->speed);
    if (time_ < 0.0) time_ = 0.0;
    if (s->clip) {
        const AnimationClip& clip = *s->clip;
        const bool loop = clip.wrapMode == WrapMode::Loop;
        // A clip that does not loop stops at its length while time_ runs on, so an exit time of
        // 1.5 can still be reached with the last pose held.
        double until = loop ? time_ : std::min(time_, double(clip.length));
        bool includeFrom = fresh_;
        fresh_ = false;
        const unsigned serial = serial_;
        if (dt > 0.0f) detail::FireEvents(clip, before, until, loop, includeFrom, gameObject());
        if (serial != serial_) return;  // an event switched the state
        float t = loop && clip.length > 0.0f ? float(std::fmod(time_, double(clip.length)))
                                             : float(until);
        binding_.Apply(clip, t, gameObject());
    }
    // Exit-time transitions once the state has played far enough.
    const float n = normalizedTime();
    for (const AnimatorTransition& t : controller->transitions) {
        if (t.exitTime < 0.0f || (t.from != state_ && t.from != "Any") || n < t.exitTime) continue;
        if (!t.trigger.empty()) {
            if (!IsTriggerSet(t.trigger)) continue;
            triggers_.erase(t.trigger);
        }
        // Without this skip, an "Any" transition would keep restarting its own target once the
        // exit time had passed.
        if (t.to == state_ && t.from == "Any") continue;
        if (const AnimatorState* to = controller->Find(t.to)) Enter(*to);
        return;
    }
}

}  // namespace vel
