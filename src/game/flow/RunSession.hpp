// RunSession: a run as something that can be recorded, kept and played again. It seeds
// the run's generators when the next track is laid, counts the run's frames from the tap
// that starts it, records every player action with its frame, keeps the last, best and
// best daily run in the prefs folder, and plays a replay back through the same doors the
// finger and the bot use.
#pragma once

#include "game/state/ReplayFile.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class RunSession {
  public:
    struct Config {
        std::string recordPath;         // also write each run here
        std::filesystem::path keepDir;  // lastrun, bestrun, bestdaily (empty: none)
    };
    static void Configure(Config config);
    // Puts the run clock into the frame loop; call after the input and UI systems.
    static void Install();
    static void Uninstall();

    // ---- playing a replay ----
    // Before the game loads: the replay's stored values go over the loaded ones, its run
    // starts at the first menu and its actions are fed to the hero.
    static void StartReplay(ReplayFile replay);
    [[nodiscard]] static bool replaying();
    // The replayed run has ended, or its last recorded frame has passed.
    [[nodiscard]] static bool replayDone();
    // Whether the replayed run ended by itself (the end line's claim needs that).
    [[nodiscard]] static bool replayRunEnded();

    // ---- the daily run ----
    // The next run is the day's run (its track from the date's seed, no boosters).
    static void SetDaily(bool on);
    [[nodiscard]] static bool daily();
    // Today's date in UTC, YYYY-MM-DD, from the device clock.
    [[nodiscard]] static std::string TodayUtc();
    // The seed of a date's daily track: the same on every device.
    [[nodiscard]] static uint64_t DailySeed(const std::string& date);

    // ---- hooks the game calls ----
    static void AfterLoad();   // stored values are loaded
    static void PrepareRun();  // the next run's track is about to be laid
    static void OnTap();       // the tap that starts a run
    static void NoteButton(char command, const std::string& item = {});
    static void OnRunEnd();      // the run is over (no save me taken)
    static void OnProcessEnd();  // the process stops: a run still going is kept as it is

    // ---- state ----
    [[nodiscard]] static bool running();
    // The ghost of the day's best daily run while it runs beside the player (null when
    // none is shown): whether it is on show, its steps and where it is.
    [[nodiscard]] static vel::Json GhostDump();
    [[nodiscard]] static long frame();
    [[nodiscard]] static long steps();  // fixed steps since the tap
    // The run being recorded (or the last one finished).
    [[nodiscard]] static const ReplayFile& current();
    // The kept best run's file, or "" when none is kept.
    [[nodiscard]] static std::string bestRunFile();
    // Called when a run's replay is complete (its end line written).
    static inline std::function<void(const ReplayFile&)> onRunRecorded;
};

// The values stored in the player's save that touch play, by Modules field name.
[[nodiscard]] const std::vector<std::string>& PlayValueNames();

}  // namespace vel
