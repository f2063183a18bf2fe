// SwipeInput: the play page's input step — one finger's swipes become the hero's four
// commands, and a quick double tap calls the hoverboard.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/vec2.hpp>

#include <string>

namespace vel {

class SwipeInput : public vel::Behaviour<SwipeInput> {
  public:
    SwipeInput();
    SwipeInput(const SwipeInput& other);
    ~SwipeInput() override;

    glm::vec2 startPos{0.0f};
    glm::vec2 oldTap{-1000.0f, -1000.0f};
    // Minimum swipe lengths in reference pixels (480 × 800 screen); scene data.
    float minSwipeDistY = 30.0f, minSwipeDistX = 30.0f;
    float originSwipeDistY = 30.0f, originSwipeDistX = 30.0f;
    bool firstSwipe = false;
    std::string oldSwipe;
    // The current touch has moved beyond a tap's slack: it is a swipe or a drag, and
    // neither half of a double tap.
    bool touchMoved = false;
    // The current press came soon and close after a tap; it calls the hoverboard when
    // it too ends as a tap.
    bool pendingDoubleTap = false;
    // Reads vel::Input itself every frame; off when a touch area calls the handlers.
    bool pollPointer = true;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void InputButtonDown();
    void InputButtonUp();
    void InputButtonStay();
    void ResetDoubleTap();
    // Recomputes the minimum lengths from Modules::valueSensitivity.
    void UpdateValueSensitivity();

    // The swipe length change for a sensitivity setting: higher settings, shorter swipes.
    [[nodiscard]] static int SensitivityOffset(int valueSensitivity);
    // The page's recognizer (the first one created), for the settings dialog.
    [[nodiscard]] static SwipeInput* instance();

  private:
    void RegisterCalls();
    // How far (screen pixels) a finger may wander and the press still be a tap.
    [[nodiscard]] static float TapSlack();
    void CheckTouchMoved();
};

}  // namespace vel
