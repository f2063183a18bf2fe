// Game clocks, written by the frame loop.
#include "platform/core/Time.hpp"

namespace vel {

Time::Clock& Time::clock() {
    static Clock c;
    return c;
}

float Time::deltaTime() { return clock().deltaTime; }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) { clock().fixedDeltaTime = seconds; }
float Time::timeScale() { return clock().timeScale; }
void Time::setTimeScale(float scale) { clock().timeScale = scale < 0 ? 0 : scale; }
float Time::time() {
    return static_cast<float>(clock().inFixedStep ? clock().fixedTime : clock().time);
}
double Time::timeAsDouble() { return clock().inFixedStep ? clock().fixedTime : clock().time; }
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().unscaledTime); }
int Time::frameCount() { return clock().frameCount; }
long Time::fixedStepCount() { return clock().fixedSteps; }
bool Time::inFixedStep() { return clock().inFixedStep; }
void Time::Reset() { clock() = Clock{}; }
void Time::RestartFixedSteps() {
    // The step clock catches up with the frame clock: a call timed from inside a step is
    // then due on the same frame whatever was dropped.
    clock().accumulator = 0;
    clock().fixedTime = clock().time;
}

}  // namespace vel
