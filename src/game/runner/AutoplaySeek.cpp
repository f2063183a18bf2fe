// AutoplayBot, going for pickups: when its own lane is open, the bot changes into the lane
// of a wanted pickup ahead, provided every lane on the way stays passable until well after
// it gets there. Barriers always come first: Decide only asks here once jumps, rolls and
// escapes have nothing to do.
#include "game/runner/AutoplayBot.hpp"

#include "game/runner/HeroController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace vel {

namespace {

constexpr float kNone = LaneRead::kNone;
const glm::vec3 kAhead{0.0f, 0.0f, 1.0f};
// Pickups the running body passes through: knees, waist, chest (a pickup up on a roof or
// in the air is left alone).
constexpr float kPickupProbes[] = {0.5f, 1.1f, 1.8f};
constexpr float kSeekLook = 70.0f;    // units ahead, at least
constexpr float kSeekSeconds = 3.0f;  // and as far as the track comes in this time
constexpr float kOpenHorizon = 1.3f;  // seconds a lane must stay open (as for escapes)
constexpr float kOpenAfter = 0.4f;    // and this long past the pickup
constexpr float kLaneMargin = 0.15f;  // seconds to spare on arriving in the lane

const std::pair<const char*, std::vector<TypeItems>> kNames[] = {
    {"magnet", {TypeItems::magnet}},
    {"shoes", {TypeItems::sneaker}},
    {"rocket", {TypeItems::jetpack}},
    {"multiplier", {TypeItems::xpoint}},
    {"trampoline", {TypeItems::trampoline}},
    {"balloon", {TypeItems::balloon}},
    {"bonus-road", {TypeItems::roadBonus}},
    {"power",
     {TypeItems::magnet, TypeItems::sneaker, TypeItems::jetpack, TypeItems::xpoint,
      TypeItems::trampoline, TypeItems::balloon}},
};

}  // namespace

std::optional<std::vector<TypeItems>> AutoplayBot::SeekKinds(const std::string& names) {
    std::vector<TypeItems> kinds;
    if (names.empty() || names.back() == ',') return std::nullopt;
    std::stringstream in(names);
    std::string name;
    bool any = false;
    while (std::getline(in, name, ',')) {
        const auto* it = std::find_if(std::begin(kNames), std::end(kNames),
                                      [&](const auto& n) { return name == n.first; });
        if (it == std::end(kNames)) return std::nullopt;
        for (TypeItems k : it->second)
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
        any = true;
    }
    if (!any) return std::nullopt;
    return kinds;
}

float AutoplayBot::WantedAhead(int lane) const {
    if (!hero_) return kNone;
    const float x = hero_->moveLeftRight * static_cast<float>(lane);
    const float look = std::max(kSeekLook, worldSpeed_ * kSeekSeconds);
    float nearest = kNone;
    for (float h : kPickupProbes) {
        for (const vel::RaycastHit& hit : vel::Physics::RaycastAll({x, ground_ + h, -1.0f}, kAhead,
                                                                   look, vel::kAllLayers, true)) {
            if (!hit.gameObject || hit.point.z >= nearest) continue;
            const auto* item = hit.gameObject->GetComponent<ItemInformation>();
            if (!item || !item->startNow) continue;
            if (std::find(options.seek.begin(), options.seek.end(), item->typeItem) ==
                options.seek.end())
                continue;
            nearest = hit.point.z;
        }
    }
    return nearest;
}

bool AutoplayBot::Seek(HeroController& hero, int cur) {
    if (WantedAhead(cur) != kNone) return false;  // one ahead already: stay on it
    if (worldSpeed_ <= 0.1f) return false;
    const float change = LaneChangeTime(hero);
    int target = cur;
    float targetZ = kNone;
    for (int lane = -1; lane <= 1; ++lane) {
        if (lane == cur) continue;
        const float z = WantedAhead(lane);
        if (z == kNone) continue;
        const int steps = std::abs(lane - cur);
        const float arrive = z / worldSpeed_;
        if (arrive < change * static_cast<float>(steps) + kLaneMargin) continue;  // too late
        // The lane must let the hero through up to the pickup and a little past it, and
        // be open long enough that no escape takes it straight out again.
        if (reads_[lane + 1].blockedTime < std::max(kOpenHorizon, arrive + kOpenAfter)) continue;
        // Crossing the middle lane needs it open for the whole first move.
        if (steps == 2 && reads_[1].blockedTime < std::max(kOpenHorizon, change * 2.0f + 0.1f))
            continue;
        if (targetZ == kNone || z < targetZ) {
            target = lane;
            targetZ = z;
        }
    }
    if (target == cur) return false;
    const int next = cur + (target > cur ? 1 : -1);
    if (!LaneChangeClear(next)) return false;
    if (next < cur)
        hero.MoveLeft(false);
    else
        hero.MoveRight(false);
    ++laneChanges;
    ++seekMoves;
    lastDecision = next < cur ? "seek left" : "seek right";
    vel::log::Debug("autoplay", "a wanted pickup {:.1f} ahead in lane {}: towards it", targetZ,
                    target);
    return true;
}

}  // namespace vel
