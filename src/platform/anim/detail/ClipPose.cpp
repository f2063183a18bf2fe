// Clip poses on transforms and float properties, and animation events.
#include "platform/anim/detail/ClipPose.hpp"

#include "platform/anim/AnimatedFloatTarget.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"

#include <cmath>

namespace vel::detail {

// Poses an object tree from a clip and sends the clip's timed events to the owner's components.
// Apply looks up one target per channel, keeps the list for as long as clip, root and channel
// count stay the same, and writes each sampled value to a transform or to float targets.
// FireEvents keeps no state: the caller passes the stretch of time to cover.
void ClipBinding::Apply(const AnimationClip& clip, float time, GameObject& root) {
    // The loop below indexes targets_ by channel, so a changed channel count must force a new
    // lookup.
    if (clip_ != &clip || root_ != &root || targets_.size() != clip.channels.size()) {
        clip_ = &clip;
        root_ = &root;
        targets_.clear();
        for (const AnimationChannel& ch : clip.channels) {
            GameObject* t = ch.bone.empty() ? &root : root.FindChild(ch.bone);
            if (!t) log::Warn("Anim", "clip '{}' on '{}': no bone named '{}'", clip.name, root.name(), ch.bone);
            // Null is stored too, which keeps the indexes in line with the channels and limits the
            // warning to once per lookup.
            targets_.push_back(t);
        }
    }
    for (size_t i = 0; i < clip.channels.size(); ++i) {
        GameObject* target = targets_[i];
        // The list outlives single frames, so a target may have been destroyed since it was looked
        // up.
        if (!target || !GameObject::IsAlive(target)) continue;
        const AnimationChannel& ch = clip.channels[i];
        glm::vec4 v = ch.Sample(time);
        Transform& t = target->transform();
        switch (ch.kind) {
            case ChannelKind::Position: t.setLocalPosition(glm::vec3(v)); break;
            case ChannelKind::EulerRotation: t.setLocalEulerAngles(glm::vec3(v)); break;
            // The sample holds w last, while the glm constructor takes it first.
            case ChannelKind::Rotation: t.setLocalRotation(glm::quat(v.w, v.x, v.y, v.z)); break;
            case ChannelKind::Scale: t.setLocalScale(glm::vec3(v)); break;
            case ChannelKind::Float:
                for (auto& c : target->components()) {
                    if (auto* f = dynamic_cast<AnimatedFloatTarget*>(c.get())) f->SetAnimatedFloat(ch.property, v.x);
                }
                break;
        }
    }
}

// The start is left out and the end included, so steps that follow each other do not fire an event
// twice: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the first.
void FireEvents(const AnimationClip& clip, double from, double to, bool loop, bool includeFrom,
                GameObject& owner) {
    // The end lies before the start when the clock ran backwards or a clip that does not loop is
    // already past its length.
    if (clip.events.empty() || to < from) return;
    const double len = clip.length;
    auto fire = [&](const AnimationEvent& e) {
        bool handled = false;
        for (auto& c : owner.components()) handled |= c->HasCall(e.call);
        if (!handled) {
            log::Warn("Anim", "event '{}' of clip '{}': no component on '{}' has that operation",
                      e.call, clip.name, owner.name());
            return;
        }
        owner.SendMessage(e.call);
    };
    // A length of zero cannot be divided into cycles, so it takes the single pass as well.
    if (!loop || len <= 0.0) {
        for (const AnimationEvent& e : clip.events) {
            if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) fire(e);
        }
        return;
    }
    // Cycle by cycle; an event at the very end and one at 0 of the next cycle are the
    // same moment, so the end one fires only once per cycle.
    long first = long(std::floor(from / len)), last = long(std::floor(to / len));
    for (long k = first; k <= last; ++k) {
        for (const AnimationEvent& e : clip.events) {
            double t = double(k) * len + e.time;
            if (e.time >= len && k != last) continue;
            if ((t > from || (includeFrom && t == from)) && t <= to) fire(e);
        }
    }
}

}  // namespace vel::detail
