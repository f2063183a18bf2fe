// Components: the behaviour attached to scene objects, with their hooks, timed calls
// by name and step-wise routines.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/core/Routine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel {

class GameObject;
class Transform;
class Component;
class Collider;
struct Collision;

// Original → copy, filled while Instantiate copies a tree. Components translate the
// pointers they hold into the copied tree; pointers outside it stay as they are.
class CloneMap {
public:
    void Add(const GameObject* from, GameObject* to) { objects_[from] = to; }
    void Add(const Component* from, Component* to) { components_[from] = to; }
    [[nodiscard]] GameObject* Map(GameObject* p) const {
        auto it = objects_.find(p);
        return it == objects_.end() ? p : it->second;
    }
    template <class T>
    [[nodiscard]] T* Map(T* p) const {
        if constexpr (std::is_base_of_v<Component, T>) {
            auto it = components_.find(p);
            return it == components_.end() ? p : static_cast<T*>(it->second);
        } else {
            return p;
        }
    }
    [[nodiscard]] Transform* MapTransform(Transform* t) const;

private:
    std::unordered_map<const GameObject*, GameObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

using RoutineId = long;

class Component {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const { return live_; }

    // Hooks, called by the engine. Awake once when the object first becomes active in
    // a scene; OnEnable / OnDisable on every activity change; Start once before the
    // first Update; OnDestroy when the object or component is destroyed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    // A copy of this component for Instantiate; Behaviour<T> provides it.
    [[nodiscard]] virtual std::unique_ptr<Component> Clone() const = 0;
    // After a tree was copied: point held references at the copies.
    virtual void RemapReferences(const CloneMap&) {}

    // Operations that may be called by name (timed calls, animation events, messages).
    template <class T>
    void RegisterCall(std::string name, void (T::*fn)()) {
        calls_.emplace_back(std::move(name),
                            [fn](Component& self) { (static_cast<T&>(self).*fn)(); });
    }
    // Runs the operation registered under `name`; false when there is none.
    bool CallByName(std::string_view name);
    [[nodiscard]] bool HasCall(std::string_view name) const;

    // Timed calls follow game time and stop while the time scale is 0. A call asked
    // for while one of the same name is pending adds a second one.
    void Invoke(const std::string& name, float delay);
    void InvokeRepeating(const std::string& name, float delay, float rate);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    [[nodiscard]] bool IsInvoking(const std::string& name) const;
    [[nodiscard]] bool IsInvoking() const;

    // Runs the routine to its first wait now, then on from the engine's routine step.
    // Routines stop when the object becomes inactive or is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Engine;
    friend struct Engine::Impl;
    friend void Destroy(Component*);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable was called and OnDisable not yet
    bool destroyed_ = false;
    long slot_ = -1;     // index in the engine's live list
    std::vector<std::pair<std::string, std::function<void(Component&)>>> calls_;
};

// Base for game components: supplies Clone() through the copy constructor.
template <class T, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    [[nodiscard]] std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace vel
