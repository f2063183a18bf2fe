// Component basics: enabling, calls by name, timed calls and routines.
#include "platform/core/Component.hpp"

#include "platform/core/EngineImpl.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>

namespace vel {

// A transform is mapped through its object, since the map holds only objects and components. One
// outside the copied tree comes back unchanged, because Map returns its object as is.
Transform* CloneMap::MapTransform(Transform* t) const {
    if (!t) return nullptr;
    GameObject* g = Map(&t->gameObject());
    return &g->transform();
}

// Owner, slot and lifecycle flags keep their defaults, so the copy goes through Awake and Start
// itself. The calls take the component as an argument and so work on the copy.
Component::Component(const Component& other) : enabled_(other.enabled_), calls_(other.calls_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::name() const {
    static const std::string none;
    return owner_ ? owner_->name() : none;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before Enable runs, which refuses a component whose flag is still off.
    enabled_ = enabled;
    if (!owner_ || !owner_->inWorld() || !owner_->activeInHierarchy()) return;
    auto& e = Engine::Get().impl();
    if (enabled) {
        e.Awaken(this);
        e.Enable(this);
    } else {
        e.Disable(this);
    }
}

// Where a name was registered twice, the earlier entry runs.
bool Component::CallByName(std::string_view name) {
    for (auto& [n, fn] : calls_) {
        if (n == name) {
            fn(*this);
            return true;
        }
    }
    return false;
}

bool Component::HasCall(std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const auto& p) { return p.first == name; });
}

void Component::Invoke(const std::string& name, float delay) {
    auto& e = Engine::Get().impl();
    if (!HasCall(name)) log::Warn("Core", "Invoke '{}' on '{}': not registered", name, this->name());
    // The rate of -1 marks a single call, which RunTimers removes before running it. At time 10, a
    // delay of 2 is due at 12 and a delay of -3 at 10.
    e.timers.push_back({e.nextTimer++, this, name, Time::timeAsDouble() + std::max(0.0f, delay), -1.0f});
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate) {
    auto& e = Engine::Get().impl();
    if (!HasCall(name)) log::Warn("Core", "InvokeRepeating '{}' on '{}': not registered", name, this->name());
    // A negative rate would turn this into a single call, so it is raised to 0, which repeats
    // every frame.
    e.timers.push_back(
        {e.nextTimer++, this, name, Time::timeAsDouble() + std::max(0.0f, delay), std::max(0.0f, rate)});
}

void Component::CancelInvoke(const std::string& name) {
    auto& t = Engine::Get().impl().timers;
    // RunTimers searches the list afresh for each call, so a timed call may cancel others.
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const auto& x) { return x.owner == this && x.name == name; }),
            t.end());
}

void Component::CancelInvoke() {
    auto& t = Engine::Get().impl().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const auto& x) { return x.owner == this; }),
            t.end());
}

bool Component::IsInvoking(const std::string& name) const {
    const auto& t = Engine::Get().impl().timers;
    return std::any_of(t.begin(), t.end(),
                       [&](const auto& x) { return x.owner == this && x.name == name; });
}

bool Component::IsInvoking() const {
    const auto& t = Engine::Get().impl().timers;
    return std::any_of(t.begin(), t.end(), [&](const auto& x) { return x.owner == this; });
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!routine.valid()) return 0;
    auto& e = Engine::Get().impl();
    if (!live_) {
        log::Warn("Core", "routine not started: '{}' is inactive", name());
        return 0;
    }
    const RoutineId id = e.nextRoutine++;
    e.routines.push_back({id, this, {routine.Release()}, false});
    // Run to the first wait now, as a routine started from game code expects.
    Routine::Handle h = e.routines.back().stack.back();
    h.resume();
    // The resumed routine may have started others and moved the entries, so this one is found
    // again by id. Step then enters a child routine or frees a finished one.
    for (auto& r : e.routines) {
        if (r.id == id) {
            e.Step(r);
            break;
        }
    }
    return id;
}

void Component::StopRoutine(RoutineId id) {
    for (auto& r : Engine::Get().impl().routines) {
        // Only marked here; RunRoutines destroys the frames after its pass, so a routine may stop
        // itself while running.
        if (r.id == id && r.owner == this) r.dead = true;
    }
}

void Component::StopAllRoutines() { Engine::Get().impl().KillRoutinesOf(this); }

}  // namespace vel
