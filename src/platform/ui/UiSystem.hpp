// The UI's place in the frame: tweens and pointer events first, drawing at render.
#pragma once

#include "platform/core/Engine.hpp"
#include "platform/ui/FocusNavigator.hpp"

#include <glm/glm.hpp>

#include <cstddef>

namespace vel {

class Component;
class PointerHandler;

// Add once to the engine, after the input system. BeginFrame steps tweens and sends
// this frame's pointer transitions to the top-most element under the pointer; Render
// lays out every canvas and submits its triangles to UiRenderer in drawing order.
class UiSystem : public EngineSystem {
  public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void BeginFrame() override;
    void Render() override;
    void OnSceneUnloaded() override;

    // The headless build can skip building triangles (nothing would draw them).
    bool submitVertices = true;

    struct Stats {
        size_t graphics = 0, vertices = 0, submits = 0;
    };
    [[nodiscard]] const Stats& lastFrame() const { return stats_; }

    // Keyboard and pad focus.
    [[nodiscard]] FocusNavigator& focus() { return focus_; }

    // The system the engine runs (null before one is made).
    [[nodiscard]] static UiSystem* instance();

  private:
    void DispatchPointer();
    void ResetPress();

    struct Target {
        Component* component = nullptr;
        PointerHandler* handler = nullptr;
        [[nodiscard]] bool alive() const;
    };
    Target press_, drag_;
    bool pressing_ = false, dragging_ = false, eligibleForClick_ = false;
    glm::vec2 pressCanvas_{0.0f}, lastCanvas_{0.0f};
    float fitScale_ = 1.0f;
    glm::vec2 fitOffset_{0.0f};
    Stats stats_;
    FocusNavigator focus_;
};

}  // namespace vel
