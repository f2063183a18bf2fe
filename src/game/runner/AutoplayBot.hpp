// AutoplayBot: a player that reads the track ahead with physics queries and steers the
// hero with the same four commands and double tap a finger would give.
//
// Sections (in AutoplayBot.cpp): activation · sensing (ground, lanes, lane changes) ·
// jump model · decisions.
#pragma once

#include "game/state/TypeItems.hpp"
#include "platform/core/Component.hpp"

#include <glm/vec3.hpp>

#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel {

class Collider;

class HeroController;

// What a lane asks of the hero at its first obstacle.
enum class LaneWay : int { clear = 0, jump = 1, roll = 2, blocked = 3 };

struct LaneRead {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    LaneWay way = LaneWay::clear;
    float nearZ = kNone;         // z of the first obstacle's near face (the hero is at z = 0)
    float farZ = kNone;          // z of its far end
    float height = 0.0f;         // jump: its top above the ground before it
    float closing = 0.0f;        // units per second it comes at the hero
    float timeTo = kNone;        // seconds until it reaches the hero's front
    float blockedTime = kNone;   // seconds until the first stretch with no way through
    float overheadNear = kNone;  // z range of something a jump would hit from below
    float overheadFar = -kNone;
};

class AutoplayBot : public vel::Behaviour<AutoplayBot> {
  public:
    struct Options {
        bool spendBoards = true;  // may call a hoverboard from stock when a crash is near
        // Pickups it goes for when no barrier says otherwise (none: it only avoids).
        std::vector<TypeItems> seek;
    };

    // The pickups a name stands for: "magnet", "shoes", "rocket", "multiplier",
    // "trampoline", "balloon", "bonus-road", or "power" for all of them; a comma list
    // adds up. Nothing for an unknown name.
    [[nodiscard]] static std::optional<std::vector<TypeItems>> SeekKinds(const std::string& names);

    // While on, the bot rides on Modules::mainCharacter whenever a run is in progress
    // (it attaches itself; no scene needs to know). Off takes it away again.
    static void Enable(bool on);
    static void Enable(bool on, const Options& options);
    [[nodiscard]] static bool enabled();

    Options options;
    bool steer = true;  // false: it reads the track but leaves the hero alone

    // ---- what it did (logs, tests, soak figures) ----
    int jumps = 0, rolls = 0, laneChanges = 0, boardsCalled = 0, seekMoves = 0;
    std::string lastDecision;

    void Update() override;

    // One look ahead in `lane` (-1, 0, +1) as the bot sees it now.
    [[nodiscard]] LaneRead ReadLane(int lane);
    // Whether the sweep from the hero's lane into the neighbour `toLane` hits nothing.
    [[nodiscard]] bool LaneChangeClear(int toLane);

  private:
    struct Track {
        float z = 0.0f;
        float closing = 0.0f;
        int frame = -1;
        bool measured = false;
    };

    void Sense(HeroController& hero);
    void Decide(HeroController& hero);
    [[nodiscard]] float ClosingOf(const vel::Collider* c, float nearZ);
    [[nodiscard]] float RiseTime(const HeroController& hero, float height) const;
    [[nodiscard]] float AirTimeAbove(const HeroController& hero, float height) const;
    [[nodiscard]] float LaneChangeTime(const HeroController& hero) const;
    [[nodiscard]] bool JumpFits(const HeroController& hero, const LaneRead& r) const;
    // Going for pickups (AutoplaySeek.cpp): z of the nearest wanted one ahead in `lane`,
    // and a lane change towards one when the lanes on the way are open long enough.
    [[nodiscard]] float WantedAhead(int lane) const;
    bool Seek(HeroController& hero, int cur);

    HeroController* hero_ = nullptr;
    float ground_ = 0.0f;      // top of what the hero runs on
    float worldSpeed_ = 0.0f;  // how fast the track scrolls toward the hero
    const vel::Collider* groundCollider_ = nullptr;
    float groundZ_ = 0.0f;
    int frame_ = 0;
    std::unordered_map<const vel::Collider*, Track> tracks_;
    LaneRead reads_[3];
};

}  // namespace vel
