// The frame loop and the registries behind components, timed calls and routines.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vel {

class Component;
class GameObject;
class Scene;

// A platform service driven by the frame loop: input, physics, rendering, audio, net.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}                // input and polled services
    virtual void PhysicsStep(float /*dt*/) {}   // one step of the world
    virtual void DispatchPhysicsEvents() {}     // contacts and triggers of that step
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void OnSceneUnloaded() {}
};

class Engine {
public:
    static Engine& Get();

    // One whole frame; `realDelta` is the real time since the last frame in seconds.
    void Frame(double realDelta);
    // Adds a service to the loop (not owned); services run in the order added.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    [[nodiscard]] Scene& activeScene();
    [[nodiscard]] Scene& persistentScene();
    // Destroys every object, timer and routine and puts time back to zero (tests).
    void Reset();

    // Number of live components, timed calls and routines (diagnostics).
    [[nodiscard]] size_t liveComponentCount() const;
    [[nodiscard]] size_t pendingCallCount() const;
    [[nodiscard]] size_t routineCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine();
    ~Engine();
    std::unique_ptr<Impl> impl_;
};

}  // namespace vel
