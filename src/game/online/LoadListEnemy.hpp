// LoadListEnemy: fetches the country rivals shown during a run, after posting the best
// score, into the rival lists of Modules.
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vel {

// One rival of a ranking reply.
struct RivalLine {
    std::string name;
    std::string avatar;
    float score = 0.0f;
};

class LoadListEnemy : public vel::Behaviour<LoadListEnemy> {
  public:
    LoadListEnemy();

    // Whether this component's last score post was taken (or needed no sending).
    bool statusPost = false;

    // Called at every run reset: empties the rival lists and, when the player wants
    // country rivals, posts the score and then fetches them.
    void CallStart();
    // Starts the score post.
    void PostScore();
    // Fetches the rivals once the post was taken; else checks again in 1 s.
    void PostScoreWorld();
    // Fetches the rivals of the stored country now.
    void GetScoreCountry();

    // The lines of `reply` with a score of at least `best`, in reply order. Empty lines,
    // lines with fewer than three fields and lines whose score is not an integer are
    // skipped; "null" or an empty reply gives nothing.
    [[nodiscard]] static std::vector<RivalLine> ParseRivals(const std::string& reply, float best);
    // Field 2 of a ranking line as a whole number; false when it is not one.
    [[nodiscard]] static bool ParseScore(const std::string& field, long long& out);

    void Awake() override;
    void OnDestroy() override;
    // The scene's instance, for the run reset (nullptr when there is none).
    [[nodiscard]] static LoadListEnemy* Current() { return current_; }

  private:
    vel::Routine PostScoreRoutine();
    vel::Routine GetScoreCountryRoutine();
    static inline LoadListEnemy* current_ = nullptr;
};

}  // namespace vel
