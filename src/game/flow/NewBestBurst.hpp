// NewBestBurst: the celebration behind a new best score. Two ray bursts pop in and turn
// against each other, a shower of confetti flies out and falls, and a fanfare plays, each
// time the page comes up.
#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/ui/Graphic.hpp"

#include <glm/glm.hpp>

#include <vector>

namespace vel {

class NewBestBurst : public vel::Behaviour<NewBestBurst, vel::Graphic> {
  public:
    vel::AudioClipPtr sound;  // the fanfare
    int confetti = 40;        // pieces of confetti
    float turnSpeed = 18.0f;  // degrees per second of the rays
    uint32_t seed = 7;        // where the confetti flies; the same every time

    void OnEnable() override;
    void Update() override;
    void Populate(vel::UiMesh& mesh, const vel::UiPlacement& rect, float pixelScale) override;

    // Real seconds since the page came up.
    [[nodiscard]] float age() const { return age_; }

  private:
    struct Piece {
        glm::vec2 velocity;  // canvas units per second
        float size;
        float spin;  // degrees per second
        glm::vec4 colour;
    };
    void Scatter();
    std::vector<Piece> pieces_;
    float age_ = 0.0f;
};

// Scene-file reader ("sound" names a clip of audio/ui_sounds.json).
void RegisterNewBestBurst();

}  // namespace vel
