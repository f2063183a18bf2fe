// Inside of the engine: live component list, timed calls, routines, destruction.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Routine.hpp"
#include "platform/core/Scene.hpp"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vel {

struct Engine::Impl {
    // The loop's services by phase (added order within a phase), and the phase of each.
    std::vector<EngineSystem*> systems;
    std::vector<FramePhase> systemPhases;

    // Components that are active and enabled, in the order they came alive.
    std::vector<Component*> live;
    bool liveHoles = false;
    std::vector<Component*> pendingStart;

    struct Timer {
        long id;
        Component* owner;
        std::string name;
        double due;
        float rate;  // < 0: once
    };
    std::vector<Timer> timers;
    long nextTimer = 1;

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        std::vector<Routine::Handle> stack;  // innermost routine last
        bool dead = false;
    };
    std::vector<RoutineEntry> routines;
    RoutineId nextRoutine = 1;
    bool runningRoutines = false;

    std::vector<GameObject*> pendingDestroy;
    std::vector<std::pair<GameObject*, Component*>> pendingComponentDestroy;
    struct DelayedDestroy {
        GameObject* object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroy;

    std::unique_ptr<Scene> active;
    Scene persistent{"DontDestroyOnLoad"};
    std::string pendingScene;

    std::unordered_set<const GameObject*> alive;

    // Lifecycle steps for one component.
    void Awaken(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void DestroyComponentState(Component* c);

    std::unique_ptr<GameObject> CopyTree(const GameObject& from, CloneMap& map,
                                         std::vector<Component*>& copies);

    void RunPendingStarts();
    void RunTimers();
    void RunRoutines();
    // Steps one routine entry as far as it can go this frame.
    void Step(RoutineEntry& r);
    bool Ready(const WaitSpec& w) const;
    void ProcessDestroys();
    void CompactLive();
    void SwitchScene(const std::string& name);
    void DestroyScene(Scene& scene);
    void KillRoutinesOf(Component* c);
};

}  // namespace vel
