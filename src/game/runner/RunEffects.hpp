// RunEffects: the run's juice around the hero's moments: a crash shakes the camera,
// flashes the screen and throws debris; a landing kicks up dust; a board on a wall
// grinds; the world rushing past draws speed lines. Each one follows the player's level
// of effects (High all, Medium no shake and no flash, Low also no speed lines and no
// bursts).
#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

#include <glm/glm.hpp>

namespace vel {

class Image;

class RunEffects : public vel::Behaviour<RunEffects> {
  public:
    vel::GameObject* parCrash = nullptr;    // debris burst at the point of a crash
    vel::GameObject* parDust = nullptr;     // dust puff under the feet on a landing
    vel::GameObject* speedLines = nullptr;  // streaks past the camera at speed
    vel::Image* flash = nullptr;            // full-screen white, shown for an instant
    vel::AudioClipPtr audioDust;            // a soft thump with the dust
    vel::AudioClipPtr audioSparks;          // the board grinding on a wall
    float shakeCrash = 0.45f;               // camera jolt of a crash, units
    float shakeBoardCrash = 0.28f;          // the board takes the crash
    float shakeStumble = 0.14f;             // a side bump
    float flashAlpha = 0.5f;                // the flash's opacity at its start
    float flashTime = 0.22f;                // seconds it takes to fade
    // World speed (units a second) from which the speed lines show, and the speed at
    // which they run at full rate.
    float speedLinesFrom = 24.0f;
    float speedLinesFull = 36.0f;
    float speedLinesRate = 70.0f;  // streaks a second at full rate

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // The hero's moments (no-ops while no RunEffects is in the scene).
    static void Crash(const glm::vec3& at);
    static void BoardCrash();
    static void Stumble();
    static void Landing(const glm::vec3& at);
    static void Sparks();

    // How fast the world scrolls past the hero now, units a second.
    [[nodiscard]] static float WorldSpeed();
    // {"flash": alpha, "speedLines": emitting, "level": reducedEffect}
    [[nodiscard]] static vel::Json Dump();
    [[nodiscard]] static RunEffects* Main();

  private:
    void PlayAt(vel::GameObject* effect, const glm::vec3& at) const;
    void StartFlash();
    float flashLeft_ = 0.0f;
};

// Registers "RunEffects" for scene files: the effect objects "parCrash", "parDust",
// "speedLines" ("@..."), the full-screen image "flash", the sounds "audioDust" and
// "audioSparks" (names in data/audio/sounds.json) and the tunables by field name.
void RegisterRunEffects();

}  // namespace vel
