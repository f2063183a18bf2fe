// SwipeInput: pointer down, held and up turned into swipes and double taps.
#include "game/runner/SwipeInput.hpp"

#include "game/runner/HeroCommands.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Device.hpp"

#include <cmath>

namespace vel {
namespace {

SwipeInput* gInstance = nullptr;

float ScreenW() {
    return static_cast<float>(vel::Device::ScreenWidth());
}
float ScreenH() {
    return static_cast<float>(vel::Device::ScreenHeight());
}

}  // namespace

SwipeInput::SwipeInput() {
    RegisterCalls();
}
SwipeInput::SwipeInput(const SwipeInput& other) = default;
SwipeInput::~SwipeInput() {
    if (gInstance == this) gInstance = nullptr;
}

void SwipeInput::RegisterCalls() {
    RegisterCall("ResetDoubleTap", &SwipeInput::ResetDoubleTap);
}

SwipeInput* SwipeInput::instance() {
    return gInstance;
}

void SwipeInput::Awake() {
    if (!gInstance) gInstance = this;
    originSwipeDistY = minSwipeDistY;
    originSwipeDistX = minSwipeDistX;
    UpdateValueSensitivity();
}

void SwipeInput::OnDestroy() {
    if (gInstance == this) gInstance = nullptr;
}

int SwipeInput::SensitivityOffset(int valueSensitivity) {
    const double v = (50.0 - static_cast<double>(valueSensitivity)) / 10.0 * 2.0;
    return static_cast<int>(std::nearbyint(v));  // halves to even
}

void SwipeInput::UpdateValueSensitivity() {
    const float v = static_cast<float>(SensitivityOffset(Modules::valueSensitivity));
    minSwipeDistX = originSwipeDistX + v;
    minSwipeDistY = originSwipeDistY + v;
}

void SwipeInput::Update() {
    // Paused: no swipe may start or finish; a double tap still goes through (and is
    // refused by the hero outside play).
    if (vel::Time::timeScale() == 0.0f) {
        firstSwipe = false;
        oldSwipe.clear();
    }
    if (HeroCommands::replayFinger) {
        // A replay plays: the recorded finger steers, the real one does not.
        if (this == gInstance) HeroCommands::replayFinger();
        return;
    }
    if (!pollPointer) return;
    if (vel::Input::GetPointerDown()) InputButtonDown();
    if (vel::Input::GetPointer()) InputButtonStay();
    if (vel::Input::GetPointerUp()) {
        InputButtonStay();  // the last stretch of a quick flick still counts
        InputButtonUp();
    }
}

float SwipeInput::TapSlack() {
    return ScreenW() / 480.0f * 10.0f;
}

// A double tap is two taps: two presses close together in time and place, neither of
// which moved. Two quick swipes from the same spot are two swipes, never a hoverboard.
void SwipeInput::InputButtonDown() {
    const glm::vec2 p = vel::Input::pointerPosition();
    const float d = std::hypot(p.x - oldTap.x, p.y - oldTap.y);
    if (d <= TapSlack()) {
        // The second press: it counts once it is let go without moving.
        pendingDoubleTap = true;
        oldTap = {-1000.0f, -1000.0f};
    } else {
        pendingDoubleTap = false;
        oldTap = p;
        Invoke("ResetDoubleTap", 0.25f);
    }
    startPos = p;
    firstSwipe = true;
    touchMoved = false;
}

void SwipeInput::CheckTouchMoved() {
    if (touchMoved) return;
    const glm::vec2 p = vel::Input::pointerPosition();
    if (std::hypot(p.x - startPos.x, p.y - startPos.y) <= TapSlack()) return;
    // A moving finger is no tap: it neither starts a double tap nor completes one.
    touchMoved = true;
    pendingDoubleTap = false;
    if (oldTap == startPos) oldTap = {-1000.0f, -1000.0f};
}

void SwipeInput::InputButtonUp() {
    CheckTouchMoved();
    if (pendingDoubleTap && !touchMoved) {
        if (HeroController* hero = MainHero())
            HeroCommands::Give(*hero, HeroCommand::board, false, false);
    }
    pendingDoubleTap = false;
    firstSwipe = false;
    oldSwipe.clear();
}

void SwipeInput::ResetDoubleTap() {
    oldTap = {-1000.0f, -1000.0f};
}

void SwipeInput::InputButtonStay() {
    CheckTouchMoved();
    if (!firstSwipe) return;
    const glm::vec2 p = vel::Input::pointerPosition();
    const float sx = p.x - startPos.x;
    const float sy = p.y - startPos.y;
    const float dx = std::fabs(sx);
    const float dy = std::fabs(sy);
    std::string dir;
    if (dx > dy) {
        if (!(dx > minSwipeDistX * ScreenW() / 480.0f)) return;
        dir = sx > 0.0f ? "right" : "left";
    } else {
        if (!(dy > minSwipeDistY * ScreenH() / 800.0f)) return;
        dir = sy > 0.0f ? "up" : "down";
    }
    const bool checkMoreMove = oldSwipe.empty();
    oldSwipe = dir;
    firstSwipe = false;
    HeroController* hero = MainHero();
    if (!hero) return;
    const HeroCommand c = dir == "left"    ? HeroCommand::left
                          : dir == "right" ? HeroCommand::right
                          : dir == "up"    ? HeroCommand::up
                                           : HeroCommand::down;
    HeroCommands::Give(*hero, c, checkMoreMove, false);
}

}  // namespace vel
