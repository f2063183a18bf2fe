// Animation clips: key frames per bone (a named child transform) and animation events.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

enum class WrapMode { Once, Loop, ClampForever };

// What one curve drives on its bone.
enum class ChannelKind {
    Position,       // local position, xyz
    EulerRotation,  // local rotation from Euler degrees, xyz (interpolated per angle)
    Rotation,       // local rotation, quaternion xyzw (spherical interpolation)
    Scale,          // local scale, xyz
    Float,          // a named float property (see AnimatedFloatTarget)
};

struct Keyframe {
    float time;
    glm::vec4 value;
};

struct AnimationChannel {
    std::string bone;  // child object name (found depth-first); empty = the animated object
    ChannelKind kind = ChannelKind::Position;
    std::string property;  // Float channels only
    std::vector<Keyframe> keys;  // sorted by time

    // Linear interpolation between the keys around `time`; held before the first and
    // after the last.
    [[nodiscard]] glm::vec4 Sample(float time) const;
};

struct AnimationEvent {
    float time;
    std::string call;  // operation name, called through Component::CallByName
};

class AnimationClip {
public:
    std::string name;
    float length = 0.0f;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationChannel> channels;
    std::vector<AnimationEvent> events;  // sorted by time

    // Sets length to the last key time when it is not set, and sorts keys and events.
    void Finish();
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // may be null: an empty state that only waits for a trigger
    float speed = 1.0f;
};

struct AnimatorTransition {
    std::string from;     // a state name, or "Any"
    std::string to;
    std::string trigger;  // fires when this trigger is set; empty: no trigger needed
    // Normalised time of `from` at which the transition fires on its own (1 = at the
    // clip's end); negative: only by trigger.
    float exitTime = -1.0f;
};

struct AnimatorController {
    std::string name;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    [[nodiscard]] const AnimatorState* Find(const std::string& state) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// A data file of clips and controllers:
// {"clips": {"Run": {"length": 0.6, "wrap": "loop" | "once" | "clamp",
//                    "bones": {"LegL": {"rotation": [[t, x, y, z], ...],
//                                        "quaternion": [[t, x, y, z, w], ...],
//                                        "position": [[t, x, y, z], ...],
//                                        "scale": [[t, x, y, z], ...],
//                                        "floats": {"alpha": [[t, v], ...]}}},
//                    "events": [{"time": 0.3, "call": "Footstep"}]}},
//  "controllers": {"Dialog": {"default": "Closed",
//                             "states": {"Open": {"clip": "DialogOpen", "speed": 1}},
//                             "transitions": [{"from": "Any", "to": "Open",
//                                              "trigger": "TriOpen"},
//                                             {"from": "Open", "to": "Shown",
//                                              "exitTime": 1}]}}}
// The bone "" (or ".") is the animated object itself. Rotation keys are Euler degrees.
class AnimationLibrary {
public:
    std::map<std::string, AnimationClipPtr> clips;
    std::map<std::string, AnimatorControllerPtr> controllers;

    [[nodiscard]] AnimationClipPtr clip(const std::string& name) const;
    [[nodiscard]] AnimatorControllerPtr controller(const std::string& name) const;

    // Reads a file; on failure returns null and sets `error` to a message naming the
    // file and the path inside it (also logged).
    static std::shared_ptr<const AnimationLibrary> Load(const std::filesystem::path& file,
                                                        std::string* error = nullptr);
    // Parses text already read; `file` only names it in messages.
    static std::shared_ptr<const AnimationLibrary> Parse(const std::string& text,
                                                         const std::string& file,
                                                         std::string* error = nullptr);
    // Loads once per path and keeps it (scene data refers to libraries by file).
    static std::shared_ptr<const AnimationLibrary> Cached(const std::filesystem::path& file,
                                                          std::string* error = nullptr);
};

}  // namespace vel
