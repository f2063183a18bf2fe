// Game time: frame time (scaled and unscaled), fixed step, time scale, clocks.
#pragma once

namespace vel {

class Time {
public:
    // Scaled time of this frame, and of this fixed step inside FixedUpdate.
    [[nodiscard]] static float deltaTime();
    [[nodiscard]] static float unscaledDeltaTime();
    [[nodiscard]] static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    [[nodiscard]] static float timeScale();
    static void setTimeScale(float scale);
    // Game time since start (scaled); real time since start (unscaled).
    [[nodiscard]] static float time();
    [[nodiscard]] static double timeAsDouble();
    [[nodiscard]] static float unscaledTime();
    [[nodiscard]] static float realtimeSinceStartup();
    [[nodiscard]] static int frameCount();
    [[nodiscard]] static long fixedStepCount();
    [[nodiscard]] static bool inFixedStep();

    // The engine's side: only the frame loop writes these.
    struct Clock;
    static Clock& clock();
    // Drops the part of a fixed step carried over from earlier frames, so the steps
    // from here on fall on the same frames whatever came before (a run's start).
    static void RestartFixedSteps();
    static void Reset();
};

struct Time::Clock {
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    double accumulator = 0;
    int frameCount = 0;
    long fixedSteps = 0;
    bool inFixedStep = false;
};

}  // namespace vel
