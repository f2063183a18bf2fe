// ButtonMultiplayerRanking: the menu's way to the race ranking: opens the room dialog
// on its ranking half, which posts the best score and then lists the players by races won.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

namespace vel {

class ButtonMultiplayerRanking : public vel::Behaviour<ButtonMultiplayerRanking> {
  public:
    void Awake() override;
    // Opens the dialog and shows its ranking.
    static void OpenRanking();
    // The ranking rows on show (index, name, wins, score), for the dump.
    [[nodiscard]] static vel::Json Dump();
};

}  // namespace vel
