// The frame loop, and the lifecycle of components, timed calls and routines.
#include "platform/core/Engine.hpp"

#include "platform/core/EngineImpl.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"

#include <algorithm>
#include <cassert>

namespace vel {

Engine::Engine() : impl_(std::make_unique<Impl>()) {
    impl_->active = std::make_unique<Scene>("Untitled");
}

Engine::~Engine() = default;

Engine& Engine::Get() {
    // Never destroyed: objects still alive at exit must not outlive their registries.
    static Engine* engine = new Engine();
    return *engine;
}

void Engine::AddSystem(EngineSystem* system, FramePhase phase) {
    auto& s = impl_->systems;
    auto& p = impl_->systemPhases;
    if (std::find(s.begin(), s.end(), system) != s.end()) return;
    // After every service of this phase and the ones before it.
    const auto at = std::upper_bound(p.begin(), p.end(), phase) - p.begin();
    s.insert(s.begin() + at, system);
    p.insert(p.begin() + at, phase);
}

void Engine::RemoveSystem(EngineSystem* system) {
    auto& s = impl_->systems;
    auto it = std::find(s.begin(), s.end(), system);
    if (it == s.end()) return;
    impl_->systemPhases.erase(impl_->systemPhases.begin() + (it - s.begin()));
    s.erase(it);
}

Scene& Engine::activeScene() {
    return *impl_->active;
}
Scene& Engine::persistentScene() {
    return impl_->persistent;
}

size_t Engine::liveComponentCount() const {
    return static_cast<size_t>(std::count_if(impl_->live.begin(), impl_->live.end(),
                                             [](Component* c) { return c != nullptr; }));
}
size_t Engine::pendingCallCount() const {
    return impl_->timers.size();
}
size_t Engine::routineCount() const {
    return static_cast<size_t>(std::count_if(impl_->routines.begin(), impl_->routines.end(),
                                             [](const Impl::RoutineEntry& r) { return !r.dead; }));
}

void Engine::Reset() {
    auto& e = *impl_;
    e.DestroyScene(*e.active);
    e.DestroyScene(e.persistent);
    e.active = std::make_unique<Scene>("Untitled");
    e.pendingScene.clear();
    e.timers.clear();
    for (auto& r : e.routines) {
        for (auto h : r.stack) h.destroy();
    }
    e.routines.clear();
    e.pendingDestroy.clear();
    e.pendingComponentDestroy.clear();
    e.delayedDestroy.clear();
    e.pendingStart.clear();
    e.live.clear();
    e.liveHoles = false;
    Time::Reset();
}

// One frame, in this order (the game's rules depend on it). Each step that calls the
// services calls them phase by phase (FramePhase: control, input, ui, network, session,
// physics, render), so the order of a frame does not depend on who added a service when.
//   0. a scene asked for by LoadSceneAsync replaces the active one; pending Starts run
//   1. every service's BeginFrame: the bot takes the hero (control), device and script
//      events (input), pointer dispatch and tweens (ui), the web client's replies and the
//      race client's messages (network), the run's clock and replay (session)
//   2. fixed steps from the accumulator of scaled time; each step runs every
//      FixedUpdate, one physics step, then the contact and trigger callbacks
//      collected during that step. At time scale 0 no fixed step runs.
//   3. Start for components that came alive since, then every Update
//   4. timed calls that are due (game time), then routines whose wait is over
//      (game-time waits stop at time scale 0, real-time waits do not)
//   5. every LateUpdate
//   6. objects destroyed this frame (or whose delay ran out) go
//   7. every service's Render (the UI's queue, then the renderer), then every EndFrame
void Engine::Frame(double realDelta) {
    auto& e = *impl_;
    auto& c = Time::clock();
    if (realDelta < 0) realDelta = 0;

    if (!e.pendingScene.empty()) {
        std::string name = std::move(e.pendingScene);
        e.pendingScene.clear();
        e.SwitchScene(name);
    }

    constexpr double kMaxDelta = 1.0 / 3.0;  // a long stall must not run hundreds of steps
    const double scaled = std::min(realDelta, kMaxDelta) * c.timeScale;
    c.unscaledDeltaTime = static_cast<float>(realDelta);
    c.unscaledTime += realDelta;
    c.deltaTime = static_cast<float>(scaled);
    c.time += scaled;
    c.frameCount += 1;
    Device::AdvanceClock(scaled);

    e.RunPendingStarts();
    for (size_t i = 0; i < e.systems.size(); ++i) e.systems[i]->BeginFrame();

    c.accumulator += scaled;
    const double step = c.fixedDeltaTime;
    while (step > 0 && c.accumulator + 1e-9 >= step) {
        c.accumulator -= step;
        c.inFixedStep = true;
        c.deltaTime = static_cast<float>(step);
        for (size_t i = 0; i < e.live.size(); ++i) {
            if (Component* comp = e.live[i]; comp && comp->started_) comp->FixedUpdate();
        }
        for (size_t i = 0; i < e.systems.size(); ++i)
            e.systems[i]->PhysicsStep(static_cast<float>(step));
        for (size_t i = 0; i < e.systems.size(); ++i) e.systems[i]->DispatchPhysicsEvents();
        c.fixedTime += step;
        c.fixedSteps += 1;
        c.inFixedStep = false;
        c.deltaTime = static_cast<float>(scaled);
    }

    e.RunPendingStarts();
    for (size_t i = 0; i < e.live.size(); ++i) {
        if (Component* comp = e.live[i]; comp && comp->started_) comp->Update();
    }
    e.RunTimers();
    e.RunRoutines();
    for (size_t i = 0; i < e.live.size(); ++i) {
        if (Component* comp = e.live[i]; comp && comp->started_) comp->LateUpdate();
    }
    e.ProcessDestroys();
    for (size_t i = 0; i < e.systems.size(); ++i) e.systems[i]->Render();
    for (size_t i = 0; i < e.systems.size(); ++i) e.systems[i]->EndFrame();
    e.CompactLive();
}

// --- component lifecycle -------------------------------------------------------

void Engine::Impl::Awaken(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    c->awoken_ = true;
    c->Awake();
}

void Engine::Impl::Enable(Component* c) {
    if (c->live_ || c->destroyed_ || !c->enabled_) return;
    GameObject& g = c->gameObject();
    if (!g.inWorld() || !g.activeInHierarchy()) return;
    c->live_ = true;
    c->slot_ = static_cast<long>(live.size());
    live.push_back(c);
    if (!c->started_) pendingStart.push_back(c);
    c->OnEnable();
}

void Engine::Impl::Disable(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    if (c->slot_ >= 0 && static_cast<size_t>(c->slot_) < live.size() &&
        live[static_cast<size_t>(c->slot_)] == c) {
        live[static_cast<size_t>(c->slot_)] = nullptr;
        liveHoles = true;
    }
    c->slot_ = -1;
    // Routines end with their object's activity; timed calls do not.
    KillRoutinesOf(c);
    c->OnDisable();
}

void Engine::Impl::DestroyComponentState(Component* c) {
    if (c->destroyed_) return;
    Disable(c);
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [c](const Timer& t) { return t.owner == c; }),
        timers.end());
    KillRoutinesOf(c);
    std::replace(pendingStart.begin(), pendingStart.end(), c, static_cast<Component*>(nullptr));
}

void Engine::Impl::KillRoutinesOf(Component* c) {
    for (auto& r : routines) {
        if (r.owner == c) r.dead = true;
    }
}

void Engine::Impl::RunPendingStarts() {
    // Start may create objects whose components join the list; run until it is empty.
    while (!pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart);
        for (Component* c : batch) {
            if (!c || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::Impl::CompactLive() {
    if (!liveHoles) return;
    size_t w = 0;
    for (size_t r = 0; r < live.size(); ++r) {
        if (Component* c = live[r]) {
            c->slot_ = static_cast<long>(w);
            live[w++] = c;
        }
    }
    live.resize(w);
    liveHoles = false;
}

// --- copies ---------------------------------------------------------------------

std::unique_ptr<GameObject> Engine::Impl::CopyTree(const GameObject& from, CloneMap& map,
                                                   std::vector<Component*>& copies) {
    std::unique_ptr<GameObject> to(new GameObject(from.name_));
    map.Add(&from, to.get());
    to->tag_ = from.tag_;
    to->layer_ = from.layer_;
    to->activeSelf_ = from.activeSelf_;
    to->activeInHierarchy_ = from.activeSelf_;
    to->transform_.localPosition_ = from.transform_.localPosition_;
    to->transform_.localRotation_ = from.transform_.localRotation_;
    to->transform_.localScale_ = from.transform_.localScale_;
    for (auto& c : from.components_) {
        std::unique_ptr<Component> copy = c->Clone();
        assert(copy && "Component::Clone returned null: derive from Behaviour<T>");
        copy->owner_ = to.get();
        map.Add(c.get(), copy.get());
        copies.push_back(copy.get());
        to->components_.push_back(std::move(copy));
    }
    for (auto& ch : from.children_) {
        std::unique_ptr<GameObject> child = CopyTree(*ch, map, copies);
        child->parent_ = to.get();
        to->children_.push_back(std::move(child));
    }
    return to;
}

// --- timed calls ----------------------------------------------------------------

void Engine::Impl::RunTimers() {
    const double now = Time::timeAsDouble();
    // Calls due this frame run in due order; a call may start or cancel others.
    for (int guard = 0; guard < 100000; ++guard) {
        long best = -1;
        double bestDue = 0;
        for (const Timer& t : timers) {
            if (t.due <= now + 1e-9 && (best < 0 || t.due < bestDue)) {
                best = t.id;
                bestDue = t.due;
            }
        }
        if (best < 0) return;
        auto it = std::find_if(timers.begin(), timers.end(),
                               [best](const Timer& t) { return t.id == best; });
        Timer fired = *it;
        if (fired.rate > 0) {
            it->due += fired.rate;
            // A repeating call fires at most once a frame.
            if (it->due <= now + 1e-9) it->due = now + fired.rate;
        } else if (fired.rate == 0) {
            it->due = now + 1e-6;  // rate 0 repeats every frame
            it->rate = 0;
        } else {
            timers.erase(it);
        }
        if (!fired.owner->CallByName(fired.name)) {
            log::Warn("Core", "timed call '{}' on '{}' has no such operation", fired.name,
                      fired.owner->name());
        }
        if (fired.rate == 0) return;
    }
}

// --- routines ---------------------------------------------------------------------

bool Engine::Impl::Ready(const WaitSpec& w) const {
    switch (w.kind) {
        case WaitSpec::Kind::NextFrame:
            return true;
        case WaitSpec::Kind::GameTime:
            return Time::timeAsDouble() + 1e-9 >= w.until;
        case WaitSpec::Kind::RealTime:
            return Time::clock().unscaledTime + 1e-9 >= w.until;
        case WaitSpec::Kind::Condition:
            return !w.condition || w.condition();
        case WaitSpec::Kind::Child:
            return false;
    }
    return true;
}

void Engine::Impl::Step(RoutineEntry& r) {
    while (!r.dead && !r.stack.empty()) {
        Routine::Handle h = r.stack.back();
        if (h.done()) {
            h.destroy();
            r.stack.pop_back();
            if (r.stack.empty()) break;
            // The parent waited for this child: resume it now.
            Routine::Handle parent = r.stack.back();
            parent.promise().wait = WaitSpec{};
            parent.resume();
            continue;
        }
        WaitSpec& w = h.promise().wait;
        if (w.kind == WaitSpec::Kind::Child) {
            auto child = Routine::Handle::from_address(w.child.address());
            w.child = {};
            w.kind = WaitSpec::Kind::Condition;  // parked until the child ends
            w.condition = [] { return false; };
            r.stack.push_back(child);
            child.resume();
            continue;
        }
        return;
    }
}

void Engine::Impl::RunRoutines() {
    runningRoutines = true;
    const size_t count = routines.size();  // routines started now wait a frame
    for (size_t i = 0; i < count && i < routines.size(); ++i) {
        RoutineEntry* r = &routines[i];
        if (r->dead || r->stack.empty()) continue;
        Routine::Handle h = r->stack.back();
        if (h.done()) {
            Step(routines[i]);
            continue;
        }
        if (!Ready(h.promise().wait)) continue;
        h.promise().wait = WaitSpec{};
        h.resume();
        Step(routines[i]);  // index, not pointer: a resumed routine may start others
    }
    runningRoutines = false;
    // Drop finished and stopped routines.
    auto it = std::remove_if(routines.begin(), routines.end(), [](RoutineEntry& r) {
        if (r.dead || r.stack.empty()) {
            for (auto h : r.stack) h.destroy();
            r.stack.clear();
            return true;
        }
        return false;
    });
    routines.erase(it, routines.end());
}

// --- destruction --------------------------------------------------------------------

void Engine::Impl::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    for (size_t i = 0; i < delayedDestroy.size();) {
        if (delayedDestroy[i].due <= now + 1e-9) {
            GameObject* g = delayedDestroy[i].object;
            delayedDestroy.erase(delayedDestroy.begin() + static_cast<long>(i));
            if (GameObject::IsAlive(g) && !g->destroying_) {
                g->destroying_ = true;
                pendingDestroy.push_back(g);
            }
        } else {
            ++i;
        }
    }
    while (!pendingComponentDestroy.empty()) {
        auto batch = std::move(pendingComponentDestroy);
        pendingComponentDestroy.clear();
        for (auto [owner, c] : batch) {
            // The object may have gone first, taking the component with it.
            if (!GameObject::IsAlive(owner)) continue;
            bool stillOwned = false;
            for (auto& p : owner->components_) stillOwned |= p.get() == c;
            if (!stillOwned) continue;
            DestroyComponentState(c);
            owner->DetachComponent(c);
        }
    }
    while (!pendingDestroy.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(pendingDestroy);
        for (GameObject* g : batch) DestroyImmediate(g);
    }
}

// --- scenes -------------------------------------------------------------------------

void Engine::Impl::DestroyScene(Scene& scene) {
    while (!scene.roots_.empty()) {
        GameObject* g = scene.roots_.back().get();
        g->LeaveWorld();
        std::unique_ptr<GameObject> owned = std::move(scene.roots_.back());
        scene.roots_.pop_back();
        owned.reset();
    }
}

}  // namespace vel
