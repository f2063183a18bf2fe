// MultiplayerRanking: the ranking of the online dialog: posts the best score, then fetches
// the multiplayer list and hands it over parsed, one row per line.
#pragma once

#include "platform/core/Component.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vel {

// One row of the ranking as the dialog shows it.
struct RankingRow {
    int line = 0;        // 0-based line of the reply (the row's place in the list)
    int index = 1;       // the number shown: line + 1, so empty lines still count
    std::string name;    // field 0
    std::string avatar;  // field 1: picture address or "Null"
    std::string score;   // field 2, as received
    std::string win;     // field 3 when the server sends it: races won (the list's order)
};

class MultiplayerRanking : public vel::Behaviour<MultiplayerRanking> {
  public:
    MultiplayerRanking();

    // Whether this component's last score post was taken (or needed no sending).
    bool statusPost = false;
    // Rows of the last usable reply; empty until one arrived.
    std::vector<RankingRow> rows;
    // True once a usable reply arrived; a "null" or empty reply leaves the panel loading.
    bool loaded = false;
    // Called with the rows of every usable reply (the dialog builds its list from them).
    std::function<void(const std::vector<RankingRow>&)> onRanking;

    // Posts the score, then fetches the ranking once the post was taken.
    void StartLoadRanking();
    // Fetches once the post was taken; else checks again in 1 s.
    void PostDataMultiplayer();
    void GetDataMultiplayer();

    // One row per non-empty line of `reply`, numbered by line; "null" or an empty reply
    // gives nothing. A fourth field is the races won; fields past it are ignored; a line
    // with fewer than three is skipped but, like an empty line, still counts in the
    // numbering.
    [[nodiscard]] static std::vector<RankingRow> ParseRanking(const std::string& reply);

  private:
    vel::Routine PostScoreRoutine();
    vel::Routine GetDataRoutine();
};

}  // namespace vel
