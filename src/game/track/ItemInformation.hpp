// ItemInformation: a pickup or trigger on a segment — its arming when the segment is
// placed, its spin, hiding behind the hero and reveal when near.
#pragma once

#include "game/state/TypeItems.hpp"
#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class ItemInformation : public vel::Behaviour<ItemInformation> {
  public:
    TypeItems typeItem = TypeItems::coin;
    int percentShow = 100;
    vel::GameObject* objectOther = nullptr;
    vel::GameObject* pointFllow = nullptr;  // anchor read by the hero's pickup handling
    vel::GameObject* meshShow = nullptr;    // the model that spins
    float speedRotate = 50.0f;              // degrees per second about the vertical axis
    bool heightItem = false;                // taken while flying or jumping high
    std::string valueText;                  // challenge tokens: the letter
    int indexText = -1;                     // challenge tokens: its place in the word
    bool checkShowItems = false;            // children hidden, waiting to be revealed
    bool startNow = false;                  // armed (live)

    // The arming decision: stays and goes live, gives way to objectOther, or hides.
    void CallStart();
    // Taken or given up: no longer live, model back upright.
    void ResetItem();
    // The hero took it: the taken effect where it stands, then it is reset and hidden.
    // Counting it (coins, keys, power-ups) is the caller's business.
    void Collect();
    // One coin more in the run's counter and on its display.
    static void CountCoin();

    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    // After the arming decision kept it: hide rows for the reveal, dress tokens.
    void Prepare();
    [[nodiscard]] bool PrepareToken();
    void Reveal();
};

}  // namespace vel
