// RelaxedPace: the setting that keeps the world at its starting speed and gives the
// continue offer more time; runs played with it are marked and kept off the boards.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class Text;

class RelaxedPace {
  public:
    // A run begins: it is relaxed when the setting is on (never in a race, where both
    // players run the same pace), and the first relaxed run tells the player that such
    // runs stay off the boards.
    static void OnRunStart();
    // The settings row: flips the setting and saves it; turned on during a run, the run
    // counts as relaxed from then on.
    static void Toggle();
};

// The one-time notice over the run: shown for a few seconds, it takes no touches.
class RelaxedNotice : public vel::Behaviour<RelaxedNotice> {
  public:
    RelaxedNotice();
    vel::Text* textNotice = nullptr;
    float timeShow = 4.0f;  // real seconds

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;
    void Update() override;

    void ShowNotice();
    [[nodiscard]] static RelaxedNotice* instance();

  private:
    float left_ = 0.0f;
};

}  // namespace vel
