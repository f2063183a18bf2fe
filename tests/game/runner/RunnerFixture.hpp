// A hero from the real character data on a flat static ground, driven by the real frame
// loop with Bullet physics; a camera follower; clean game state around every test.
#pragma once

#include "game/runner/CameraController.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/RunnerComponents.hpp"
#include "game/runner/SwipeInput.hpp"
#include "game/state/Modules.hpp"
#include "game/track/BarrierInformation.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TrackComponents.hpp"
#include "platform/anim/AnimComponents.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Settings.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/RenderComponents.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vel::test {

// Moves its object toward the hero (-z) every frame, as the track scrolls the scenery.
struct Scroll : vel::Behaviour<Scroll> {
    float speed = 20.0f;
    void Update() override {
        glm::vec3 p = transform().position();
        p.z -= speed * Modules::speedAddMoreUse * vel::Time::deltaTime();
        transform().setPosition(p);
    }
};

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vel::Engine::Get().Reset();
        vel::PhysicsWorld::Get().Reset();
        vel::Engine::Get().AddSystem(&input_, vel::FramePhase::input);
        vel::Engine::Get().AddSystem(&vel::PhysicsWorld::Get(), vel::FramePhase::physics);
        vel::Input::Reset();
        vel::Device::SetScreenSize(480, 800);
        vel::Time::setTimeScale(1.0f);
        vel::Random::Seed(11);
        Modules::ResetToDefaults();
        Modules::gameGuide = "NO";
        vel::RegisterRenderComponents();
        vel::RegisterAnimComponents();
        RegisterTrackComponents();
        RegisterRunnerComponents();
    }
    void TearDown() override {
        templates_.clear();
        vel::Engine::Get().RemoveSystem(&vel::PhysicsWorld::Get());
        vel::Engine::Get().RemoveSystem(&input_);
        vel::Engine::Get().Reset();
        vel::PhysicsWorld::Get().Reset();
        vel::Input::Reset();
        Modules::ResetToDefaults();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) vel::Engine::Get().Frame(1.0 / 60.0);
    }
    // Runs frames until `done` holds or `seconds` have passed; true when it held.
    template <class F>
    static bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Static walkable ground with its top at y = 0.
    static vel::GameObject* Ground(float topY = 0.0f) {
        vel::GameObject* g = vel::GameObject::Create("Ground");
        g->setLayer(vel::Layers::NameToLayer("QZR-Terrain"));
        g->transform().setPosition({0.0f, topY - 0.5f, 0.0f});
        vel::BoxColliderDesc d;
        d.size = {40.0f, 1.0f, 400.0f};
        g->AddComponent<vel::BoxCollider>(d);
        return g;
    }

    // A crashable box on the barrier layer, centred at `pos` (origin at its vertical
    // centre, local y scale = its height, as barriers are built), scrolling toward the hero
    // at `speed` (0: standing).
    static BarrierInformation* Barrier(const glm::vec3& pos, const glm::vec3& size, float speed,
                                       TypeBarrier type = TypeBarrier::normal,
                                       TypeFalling falling = TypeFalling::back) {
        vel::GameObject* g = vel::GameObject::Create("Barrier");
        g->setLayer(vel::Layers::NameToLayer("QZR-Barrier"));
        g->transform().setPosition(pos);
        g->transform().setLocalScale(size);
        g->AddComponent<vel::BoxCollider>(vel::BoxColliderDesc{});
        auto* bi = g->AddComponent<BarrierInformation>();
        bi->typeBarrier = type;
        bi->typeFalling = falling;
        if (speed > 0.0f) g->AddComponent<Scroll>()->speed = speed;
        return bi;
    }

    // A pickup trigger of `kind` at `pos`, scrolling toward the hero at `speed`.
    static ItemInformation* Item(TypeItems kind, const glm::vec3& pos, float speed = 0.0f) {
        vel::GameObject* g = vel::GameObject::Create("Item");
        g->transform().setPosition(pos);
        vel::BoxColliderDesc d;
        d.isTrigger = true;
        d.size = {1.0f, 1.0f, 1.0f};
        g->AddComponent<vel::BoxCollider>(d);
        auto* item = g->AddComponent<ItemInformation>();
        item->typeItem = kind;
        item->startNow = true;
        vel::GameObject::Create("Model", &g->transform());
        if (speed > 0.0f) g->AddComponent<Scroll>()->speed = speed;
        return item;
    }

    // A copy of a template from a data file (templates stay owned by the fixture).
    vel::GameObject* Spawn(const std::string& file) {
        auto list = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
        EXPECT_EQ(list.size(), 1u) << file;
        vel::GameObject* copy = vel::Instantiate(*list.front());
        for (auto& t : list) templates_.push_back(std::move(t));
        return copy;
    }

    // Character 001 standing on the ground in lane 0, in a running game.
    HeroController& StartRun(const std::string& file = "characters/001.json") {
        Ground();
        vel::GameObject* g = Spawn(file);
        hero_ = g->GetComponent<HeroController>();
        Modules::mainCharacter = g;
        Modules::statusGame = StatusGame::play;
        hero_->ReStart();
        Seconds(0.5f);  // settle onto the ground
        return *hero_;
    }

    [[nodiscard]] glm::vec3 HeroPos() const { return hero_->transform().position(); }

    vel::InputSystem input_;  // the pointer queue, applied at the start of every frame
    HeroController* hero_ = nullptr;
    std::vector<std::unique_ptr<vel::GameObject>> templates_;
};

}  // namespace vel::test
