// Test fixture for the physics module: a clean engine with the physics world in its loop,
// and a component that records the contact and trigger callbacks it receives.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Physics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vel::test {

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        PhysicsWorld::Get().Reset();
        Engine::Get().AddSystem(&PhysicsWorld::Get(), FramePhase::physics);
    }
    void TearDown() override {
        Engine::Get().RemoveSystem(&PhysicsWorld::Get());
        Engine::Get().Reset();
        PhysicsWorld::Get().Reset();
    }
    // Whole engine frames of one fixed step each.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(Time::fixedDeltaTime());
    }
    static GameObject* Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size,
                           bool trigger = false) {
        GameObject* g = GameObject::Create(name);
        g->transform().setPosition(pos);
        BoxColliderDesc d;
        d.size = size;
        d.isTrigger = trigger;
        g->AddComponent<BoxCollider>(d);
        return g;
    }
    static GameObject* Ball(const std::string& name, const glm::vec3& pos, float radius,
                            const RigidbodyDesc& body = {}) {
        GameObject* g = GameObject::Create(name);
        g->transform().setPosition(pos);
        SphereColliderDesc d;
        d.radius = radius;
        g->AddComponent<SphereCollider>(d);
        g->AddComponent<Rigidbody>(body);
        return g;
    }
};

// Records what arrives; optional hooks let a test act inside a callback.
class ContactLog : public Behaviour<ContactLog> {
  public:
    int enters = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    std::vector<Collision> collisions;  // enter callbacks
    std::vector<std::string> triggerOthers;
    std::function<void(const Collision&)> onEnter;
    std::function<void(Collider&)> onTriggerEnter;

    void OnCollisionEnter(const Collision& c) override {
        ++enters;
        collisions.push_back(c);
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit(const Collision&) override { ++exits; }
    void OnTriggerEnter(Collider& other) override {
        ++triggerEnters;
        triggerOthers.push_back(other.gameObject().name());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
};

}  // namespace vel::test
