// Applying a clip to an object tree and firing its events: shared by both players.
#pragma once

#include "platform/anim/AnimationClip.hpp"

#include <vector>

namespace vel {
class GameObject;
}

namespace vel::detail {

// The objects a clip's channels drive, found once per clip and owner.
class ClipBinding {
public:
    // Applies the pose at `time` (seconds into the clip) to `root` and its bones.
    void Apply(const AnimationClip& clip, float time, GameObject& root);

private:
    const AnimationClip* clip_ = nullptr;
    const GameObject* root_ = nullptr;
    std::vector<GameObject*> targets_;  // one per channel; null when the bone is missing
};

// Fires the events whose times fall in (from, to] of clip time, unwrapped: with
// looping, times beyond the length repeat every cycle. `includeFrom` also fires an
// event exactly at `from` (the first update after a start).
void FireEvents(const AnimationClip& clip, double from, double to, bool loop, bool includeFrom,
                GameObject& owner);

}  // namespace vel::detail
