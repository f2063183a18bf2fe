// ScorePost: posting the player's best score and race counters to the leaderboard, the
// one flow behind the results page, the rival list and the online dialog.
#pragma once

#include "platform/core/Routine.hpp"
#include "platform/net/HttpClient.hpp"

#include <string>

namespace vel {

class ScorePost {
  public:
    ScorePost() = delete;

    // The leaderboard's name for this game's rows.
    static constexpr const char* kTable = "useCorvane";

    // The stored two-letter country code, or "Null" when none is stored.
    [[nodiscard]] static std::string CountryCode();
    // The best score as the server takes it: nearest integer, halves to even.
    [[nodiscard]] static std::string ScoreText(float score);
    // The score record, fields in the server's order, from the game-wide state now.
    [[nodiscard]] static vel::HttpForm BuildForm();

    // Posts the record and sets `*statusPost`: true on "Done" (the race counters that
    // were sent are then taken off) or when the device has no identifier ("Null":
    // nothing is sent); false on any other reply, keeping the counters for the next post.
    // The caller's routine owns the flag and outlives this child routine.
    [[nodiscard]] static vel::Routine Run(bool* statusPost);
};

}  // namespace vel
