// Tweens: timed moves, scale pulses and fades of UI elements, with ease curves.
#pragma once

#include <glm/glm.hpp>

#include <functional>

namespace vel {

class GameObject;
class RectTransform;
class Graphic;
class CanvasGroup;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutElastic,
    OutBounce
};
// The eased fraction for t in 0..1 (Back and Elastic overshoot 0..1 on the way).
[[nodiscard]] float EaseValue(Ease ease, float t);

using TweenId = long;

// Tweens advance once a frame in UiSystem::BeginFrame, on game time (they stop while
// the time scale is 0) unless made `unscaled()`. Each captures its start value when
// its delay is over. A tween whose object is destroyed is dropped without a callback.
class Tween {
  public:
    // Returned by every starter; the setters apply to that tween while it runs.
    class Handle {
      public:
        explicit Handle(TweenId id) : id_(id) {}
        Handle& ease(Ease e);
        Handle& delay(float seconds);
        Handle& unscaled(bool on = true);
        Handle& onComplete(std::function<void()> fn);
        // Plays back and forth this many extra times (a pulse uses 1).
        Handle& pingPong(int times = 1);
        [[nodiscard]] TweenId id() const { return id_; }

      private:
        TweenId id_;
    };

    // The element's anchored position, in canvas units.
    static Handle Move(RectTransform* target, glm::vec2 to, float duration);
    // The Transform's local position (works for UI and 3-D objects alike).
    static Handle MoveLocal(GameObject* target, glm::vec3 to, float duration);
    static Handle Scale(GameObject* target, glm::vec3 to, float duration);
    // Grows to `peak` times the current scale and back in `duration`.
    static Handle Pulse(GameObject* target, float peak, float duration);
    static Handle Fade(Graphic* target, float alpha, float duration);
    static Handle Fade(CanvasGroup* target, float alpha, float duration);
    static Handle Color(Graphic* target, glm::vec4 to, float duration);
    // Any value; `owner` ties the tween's life (and Cancel) to an object.
    static Handle Value(GameObject* owner, float from, float to, float duration,
                        std::function<void(float)> onUpdate);

    // Stops every tween of the object (its components' tweens included); with
    // `complete` they jump to their end values and run their callbacks. Returns how many.
    static int Cancel(GameObject* target, bool complete = false);
    static bool Cancel(TweenId id);
    [[nodiscard]] static bool IsTweening(const GameObject* target);
    [[nodiscard]] static size_t activeCount();

    // The UI system's per-frame step.
    static void Step(float scaledDelta, float unscaledDelta);
    // Drops every tween without callbacks (tests, scene changes).
    static void Clear();
};

}  // namespace vel
