// The tween list and its per-frame step.
#include "platform/ui/Tween.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vel {

// Runs timed changes on game objects from one shared list. A starter adds a record with one
// function that reads the start value and one that writes an eased value, and returns a handle
// that looks the record up by id. Step advances the records, reading start values once delays are
// over, then removes finished ones and runs their completion callbacks. Cancelling only marks
// records dead; they leave the list in Step or Clear.
float EaseValue(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float pi = std::numbers::pi_v<float>;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Both halves meet at 0.5: 2 * 0.25 on the left, 1 - 1 / 2 on the right.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Dips below 0 before rising: t = 0.5 gives about -0.09.
            return c3 * t * t * t - c1 * t * t;
        }
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            // Mirror of InBack, passing 1 before settling: t = 0.5 gives about 1.09.
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::OutElastic: {
            // Returns the ends exactly; at t = 1 the formula below would give about 1.0005.
            if (t <= 0 || t >= 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi / 3)) + 1;
        }
        case Ease::OutBounce: {
            // Four parabolas that each reach 1 where they meet. The first ends at t = 1 / 2.75
            // with 7.5625 / 7.5625 = 1; the second starts there at 0.25 + 0.75 = 1 and dips to
            // 0.75 in its middle.
            const float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

namespace {

struct TweenRec {
    TweenId id = 0;
    // Not owned. Step checks that the object is alive before calling begin or apply, which use
    // pointers to it or its components.
    GameObject* target = nullptr;
    // elapsed counts time in the current leg, after the delay.
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool started = false;
    bool dead = false;
    int pingPong = 0;  // remaining extra legs
    bool reverse = false;
    std::function<void()> begin;       // captures start values
    std::function<void(float)> apply;  // eased 0..1
    std::function<void()> complete;
};

struct TweenList {
    // Held by pointer so that a record stays in place when a callback adds tweens and the vector
    // grows.
    std::vector<std::unique_ptr<TweenRec>> items;
    TweenId next = 1;
    bool stepping = false;
};

TweenList& L() {
    static TweenList l;
    return l;
}

// Skips dead records, which makes the handle's setters do nothing once a tween has finished or
// been cancelled.
TweenRec* Find(TweenId id) {
    for (auto& t : L().items) {
        if (t->id == id && !t->dead) return t.get();
    }
    return nullptr;
}

// Only queues the record: the target is untouched until Step runs. Ids count up and are not
// reused, and a negative duration becomes 0, which ends a leg in a single step.
Tween::Handle Add(GameObject* target, float duration, std::function<void()> begin,
                  std::function<void(float)> apply) {
    assert(target && "a tween needs a target object");
    auto rec = std::make_unique<TweenRec>();
    rec->id = L().next++;
    rec->target = target;
    rec->duration = std::max(duration, 0.0f);
    rec->begin = std::move(begin);
    rec->apply = std::move(apply);
    const TweenId id = rec->id;
    L().items.push_back(std::move(rec));
    return Tween::Handle(id);
}

template <class T>
T Lerp(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

Tween::Handle& Tween::Handle::ease(Ease e) {
    if (auto* t = Find(id_)) t->ease = e;
    return *this;
}
Tween::Handle& Tween::Handle::delay(float s) {
    if (auto* t = Find(id_)) t->delay = std::max(s, 0.0f);
    return *this;
}
Tween::Handle& Tween::Handle::unscaled(bool on) {
    if (auto* t = Find(id_)) t->unscaled = on;
    return *this;
}
Tween::Handle& Tween::Handle::onComplete(std::function<void()> fn) {
    if (auto* t = Find(id_)) t->complete = std::move(fn);
    return *this;
}
Tween::Handle& Tween::Handle::pingPong(int times) {
    if (auto* t = Find(id_)) t->pingPong = std::max(times, 0);
    return *this;
}

Tween::Handle Tween::Move(RectTransform* rt, glm::vec2 to, float duration) {
    assert(rt && "Tween::Move needs a RectTransform");
    // Shared because begin and apply are separate function objects: begin writes the start value
    // that apply reads later.
    auto from = std::make_shared<glm::vec2>();
    return Add(
        &rt->gameObject(), duration, [rt, from] { *from = rt->anchoredPosition; },
        [rt, from, to](float k) { rt->anchoredPosition = Lerp(*from, to, k); });
}

Tween::Handle Tween::MoveLocal(GameObject* o, glm::vec3 to, float duration) {
    auto from = std::make_shared<glm::vec3>();
    return Add(
        o, duration, [o, from] { *from = o->transform().localPosition(); },
        [o, from, to](float k) { o->transform().setLocalPosition(Lerp(*from, to, k)); });
}

Tween::Handle Tween::Scale(GameObject* o, glm::vec3 to, float duration) {
    auto from = std::make_shared<glm::vec3>();
    return Add(
        o, duration, [o, from] { *from = o->transform().localScale(); },
        [o, from, to](float k) { o->transform().setLocalScale(Lerp(*from, to, k)); });
}

// For scale 1, peak 1.2 and duration 0.4, the scale reaches 1.2 after 0.2 seconds and is back at 1
// after 0.4. Calling pingPong on the returned handle replaces the single return leg set here.
Tween::Handle Tween::Pulse(GameObject* o, float peak, float duration) {
    auto from = std::make_shared<glm::vec3>();
    // Out to the peak in the first half, back in the second: one leg and a ping-pong.
    Handle h = Add(
        o, duration * 0.5f, [o, from] { *from = o->transform().localScale(); },
        [o, from, peak](float k) { o->transform().setLocalScale(Lerp(*from, *from * peak, k)); });
    h.pingPong(1);
    return h;
}

Tween::Handle Tween::Fade(Graphic* g, float alpha, float duration) {
    assert(g && "Tween::Fade needs a Graphic");
    auto from = std::make_shared<float>();
    return Add(
        &g->gameObject(), duration, [g, from] { *from = g->color.a; },
        [g, from, alpha](float k) { g->color.a = Lerp(*from, alpha, k); });
}

Tween::Handle Tween::Fade(CanvasGroup* cg, float alpha, float duration) {
    assert(cg && "Tween::Fade needs a CanvasGroup");
    auto from = std::make_shared<float>();
    return Add(
        &cg->gameObject(), duration, [cg, from] { *from = cg->alpha; },
        [cg, from, alpha](float k) { cg->alpha = Lerp(*from, alpha, k); });
}

Tween::Handle Tween::Color(Graphic* g, glm::vec4 to, float duration) {
    assert(g && "Tween::Color needs a Graphic");
    auto from = std::make_shared<glm::vec4>();
    return Add(
        &g->gameObject(), duration, [g, from] { *from = g->color; },
        [g, from, to](float k) { g->color = Lerp(*from, to, k); });
}

Tween::Handle Tween::Value(GameObject* owner, float from, float to, float duration,
                           std::function<void(float)> onUpdate) {
    return Add(
        owner, duration, [] {},
        [from, to, fn = std::move(onUpdate)](float k) {
            if (fn) fn(Lerp(from, to, k));
        });
}

int Tween::Cancel(GameObject* target, bool complete) {
    int n = 0;
    std::vector<std::function<void()>> callbacks;
    for (auto& t : L().items) {
        if (t->dead || t->target != target) continue;
        t->dead = true;
        ++n;
        if (complete && GameObject::IsAlive(target)) {
            // A tween still waiting or not yet stepped has no start value, and apply computes from
            // it.
            if (!t->started) t->begin();
            t->apply(t->pingPong > 0 || t->reverse ? 0.0f : 1.0f);
            if (t->complete) callbacks.push_back(std::move(t->complete));
        }
    }
    // Run after the loop, so that a callback may start or cancel tweens without disturbing the
    // iteration.
    for (auto& c : callbacks) c();
    return n;
}

bool Tween::Cancel(TweenId id) {
    if (auto* t = Find(id)) {
        t->dead = true;
        return true;
    }
    return false;
}

bool Tween::IsTweening(const GameObject* target) {
    for (auto& t : L().items) {
        if (!t->dead && t->target == target) return true;
    }
    return false;
}

size_t Tween::activeCount() {
    size_t n = 0;
    for (auto& t : L().items) n += t->dead ? 0 : 1;
    return n;
}

void Tween::Step(float scaledDelta, float unscaledDelta) {
    TweenList& l = L();
    // Tweens started by callbacks during this step wait for the next one.
    const size_t count = l.items.size();
    std::vector<std::function<void()>> done;
    for (size_t i = 0; i < count; ++i) {
        // Refers to the record, not to its slot in the vector, and so survives growth of the list.
        TweenRec& t = *l.items[i];
        if (t.dead) continue;
        if (!GameObject::IsAlive(t.target)) {
            t.dead = true;
            continue;
        }
        float dt = t.unscaled ? unscaledDelta : scaledDelta;
        if (t.delay > 0) {
            t.delay -= dt;
            if (t.delay > 0) continue;
            // Time beyond the delay counts towards the tween: 0.05 left and a step of 0.08 give dt
            // = 0.03.
            dt = -t.delay;
            t.delay = 0;
        }
        if (!t.started) {
            // Read only now, so the tween starts from wherever the object is when the delay ends.
            t.begin();
            t.started = true;
        }
        t.elapsed += dt;
        float u = t.duration > 0 ? t.elapsed / t.duration : 1.0f;
        if (u < 1.0f) {
            // A reverse leg feeds 1 - u to the same curve and so retraces the way out.
            t.apply(EaseValue(t.ease, t.reverse ? 1 - u : u));
            continue;
        }
        if (t.pingPong > 0) {
            --t.pingPong;
            t.reverse = !t.reverse;
            // The excess carries over: with duration 0.2 and elapsed 0.25, the next leg starts at
            // 0.05, u = 0.25, and a reverse leg eases 0.75. At most one leg is turned per step,
            // hence the cap at 1 below.
            t.elapsed -= t.duration;
            u = t.duration > 0 ? std::min(t.elapsed / t.duration, 1.0f) : 1.0f;
            t.apply(EaseValue(t.ease, t.reverse ? 1 - u : u));
            continue;
        }
        // Ends exactly on the target, or on the start value after a reverse leg, whatever the
        // curve or rounding gave.
        t.apply(t.reverse ? 0.0f : 1.0f);
        t.dead = true;
        if (t.complete) done.push_back(std::move(t.complete));
    }
    // Removal comes before the callbacks, so they see a list without finished tweens and can start
    // new ones on the same object.
    l.items.erase(std::remove_if(l.items.begin(), l.items.end(),
                                 [](const std::unique_ptr<TweenRec>& t) { return t->dead; }),
                  l.items.end());
    for (auto& c : done) c();
}

void Tween::Clear() {
    // The id counter goes on, so old handles cannot reach tweens added later.
    L().items.clear();
}

}  // namespace vel
