// UpgradesController: one row of the upgrades panel — the price of the next level of
// one timed power and its level bar. The row's buy buttons sit two levels below it.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class Image;
class Text;

class UpgradesController : public vel::Behaviour<UpgradesController> {
  public:
    int codeItem = 0;                   // 0 rocket … 5 hoverboard
    vel::Image* progressBox = nullptr;  // the level bar (a fill image)
    vel::Text* textCost = nullptr;      // the price label
    vel::Text* textNote = nullptr;      // the message line, hidden at start
    float maxCost = 256000.0f;          // the highest price shown

    UpgradesController();
    UpgradesController(const UpgradesController& other);
    void Start() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // Shows the price of the next level and the level bar.
    void LoadDataNow();

    // The level field of an upgrade code (nullptr for an unknown code).
    [[nodiscard]] static int* LevelOf(int codeItem);
    // Stores the level of an upgrade code.
    static void SaveLevel(int codeItem);
    // 250 × 2^(level+1), capped at maxCost.
    [[nodiscard]] static float PriceAt(int level, float maxCost);

  private:
    void RegisterCalls();
};

}  // namespace vel
