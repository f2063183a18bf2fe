// ShareScore: the share caption and description of the player's best score.
#include "game/flow/ShareScore.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/Modules.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace vel {

void ShareScore::ClickShareFB() {
    // The caption and description in the current language; the desktop hand-off takes
    // them further (AdHooks::shareHandOff).
    // A whole score reads as a whole number ("100"), as the platform prints it.
    const double score = Modules::totalScore;
    const std::string scoreText = std::floor(score) == score && std::fabs(score) < 1e15
                                      ? std::to_string(static_cast<long long>(score))
                                      : fmt::format("{}", Modules::totalScore);
    // Both texts carry the game's title from the table.
    const std::string caption = AllLanguages::Get(AllLanguages::menuInforStart) + " " + scoreText +
                                " " + AllLanguages::Get(AllLanguages::menuInforEnd);
    // The description sentence ends with a full stop and a space; the table's sentences
    // already carry their stop, so none is doubled.
    std::string description = AllLanguages::Get(AllLanguages::menuInforDetail);
    const auto endsWith = [&description](const std::string& tail) {
        return description.size() >= tail.size() &&
               description.compare(description.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (!endsWith(".") && !endsWith("。") && !endsWith("!")) description += ".";
    description += " ";
    if (AdHooks::shareHandOff) AdHooks::shareHandOff(caption, description);
}

}  // namespace vel
