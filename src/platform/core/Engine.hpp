// The frame loop and the registries behind components, timed calls and routines.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vel {

class Component;
class GameObject;
class Scene;

// Where a service's hooks run inside a frame. Every hook visits the services phase by
// phase in this order, and the services of one phase in the order they were added.
enum class FramePhase {
    control,  // who plays: the bot takes over the hero before the frame's input is read
    input,    // device and script events
    ui,       // pointer dispatch to the UI, its tweens and its draw queue
    network,  // the web client and the race client: replies and messages arrive here
    session,  // the run's clock, its replay and the day's ghost
    physics,  // the fixed steps of the world and their contacts
    render,   // drawing the frame, then its end
};

// A platform service driven by the frame loop: input, physics, rendering, audio, net.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}               // input and polled services
    virtual void PhysicsStep(float /*dt*/) {}  // one step of the world
    virtual void DispatchPhysicsEvents() {}    // contacts and triggers of that step
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void OnSceneUnloaded() {}
};

class Engine {
  public:
    static Engine& Get();

    // One whole frame; `realDelta` is the real time since the last frame in seconds.
    void Frame(double realDelta);
    // Adds a service to the loop (not owned) in its phase of the frame.
    void AddSystem(EngineSystem* system, FramePhase phase);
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
