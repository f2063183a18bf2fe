// A recorded run as JSON lines: a header with everything the run starts from, one line
// per player action stamped with the run frame it happened on, and an end line.
//
//   {"format":"velmora-replay","version":1,"game":"1.0","content":"<hash>","seed":N,
//    "mode":"normal"|"daily","date":"YYYY-MM-DD"|null,"fps":60,"values":{...}}
//   {"f":412,"c":"L"}                 a hero command (L R U D, B the hoverboard);
//                                     "m":1 when it may be kept for later, "p":1 when
//                                     it came after the hero's own update (the bot)
//   {"f":900,"c":"I","i":"headStart"} a booster button
//   {"f":1800,"c":"K"}                save me: the keys button (A: the video's reward,
//                                     G: given up); buttons and dialogs act at the start
//                                     of their frame, before its fixed steps
//   {"end":5400,"steps":4500,"score":12345}
//
// Frames count from the tap that starts the run, frames with game time standing still
// (pause) left out; the fixed steps run from a clean start at the tap, so the frame fixes
// the physics step of every action.
#pragma once

#include "platform/io/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel {

struct ReplayEvent {
    long frame = 0;
    char command = 'L';
    bool more = false;  // the hero may keep the command for when it can act on it
    bool late = false;  // given after the hero's update of the frame (the bot's place)
    std::string item;   // booster button: the item's code
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayFile {
    static constexpr int kVersion = 1;
    std::string game;     // the game's version
    std::string content;  // the hash of the shipped data
    uint64_t seed = 0;    // the run's seed
    std::string mode = "normal";
    std::string date;  // YYYY-MM-DD for a daily run, else empty
    int fps = 60;
    vel::Json values = vel::Json::object();  // stored values that touch play
    std::vector<ReplayEvent> events;
    bool ended = false;
    long endFrame = 0;
    long steps = 0;
    long score = 0;

    [[nodiscard]] std::string Header() const;
    [[nodiscard]] static std::string EventLine(const ReplayEvent& e);
    [[nodiscard]] std::string EndLine() const;
    [[nodiscard]] std::string Text() const;

    // Reads a whole file; `error` says what is wrong with the first bad line.
    [[nodiscard]] static std::optional<ReplayFile> Parse(const std::string& text,
                                                         std::string& error);

  private:
    [[nodiscard]] static std::optional<ReplayFile> ParseLines(const std::string& text,
                                                              std::string& error);
};

// What the game is, for replays: its version and the hash of its data folder.
struct GameIdentity {
    std::string version;
    std::string content;
};
void SetGameIdentity(GameIdentity id);
[[nodiscard]] const GameIdentity& CurrentGameIdentity();

}  // namespace vel
