// DailyRunPage: the daily run in the menu (data/ui/daily_run.json): the entry button, the
// day's board (top 30 and the player's rank from the leaderboard server), the post of a
// daily score with its replay at the run's end, and the results page's "watch" button
// for the best run.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Routine.hpp"

#include <functional>
#include <string>

namespace vel {

class GameObject;
class Text;

struct ReplayFile;

class DailyRunPage : public vel::Behaviour<DailyRunPage> {
  public:
    DailyRunPage();
    std::string file = "ui/daily_run.json";
    int sortingOrder = 30;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void OpenBoard();
    void CloseBoard();
    void PlayDaily();
    void WatchBest();

    // Plays a kept replay for the player to watch (the window's loop sets it).
    static inline std::function<bool(const std::string& file)> watchReplay;
    // Where the last daily score post stands: "" (none yet), "sending", "posted" or
    // "refused" (the server did not take it, or did not answer).
    static inline std::string postState;
    // The board's reply: up to 30 lines "name;avatar;score", then "rank;R;S". Returns
    // the rows as shown and the rank line's text parts.
    struct Board {
        std::vector<std::string> rows;
        int rank = 0;
        long rankScore = 0;
        bool ok = false;
    };
    [[nodiscard]] static Board ParseBoard(const std::string& reply);
    [[nodiscard]] static std::string Base64(const std::string& bytes);

  private:
    vel::Routine FetchBoard(std::string date);
    vel::Routine PostRun(std::string date, long score, std::string replay);
    void SetText(vel::Text* t, const std::string& s);

    vel::GameObject* entry_ = nullptr;
    vel::GameObject* watch_ = nullptr;
    vel::GameObject* board_ = nullptr;
    vel::Text* textDate_ = nullptr;
    vel::Text* textRows_ = nullptr;
    vel::Text* textRank_ = nullptr;
    vel::Text* textStatus_ = nullptr;
    std::string status_;
};

}  // namespace vel
