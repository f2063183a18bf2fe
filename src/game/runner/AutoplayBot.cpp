// AutoplayBot: reads the track through ray casts and steers with the hero's commands.
#include "game/runner/AutoplayBot.hpp"

#include "game/runner/HeroCommands.hpp"
#include "game/runner/HeroController.hpp"
#include "game/state/Modules.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/physics/Physics.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {

namespace {

constexpr const char* kArea = "autoplay";
constexpr float kNone = LaneRead::kNone;
const glm::vec3 kDown{0.0f, -1.0f, 0.0f};
const glm::vec3 kAhead{0.0f, 0.0f, 1.0f};

// The hero's body as the game builds it: 2.2 high standing, 1.1 rolling, 0.9 wide,
// 0.8 deep, feet at its origin.
constexpr float kBodyTop = 2.2f;
constexpr float kRollTop = 1.1f;
constexpr float kHalfDepth = 0.4f;
constexpr float kHalfWidth = 0.45f;
// Looks ahead above the ground: feet, knees, waist, head — then the air a jump rises into.
constexpr float kBodyProbes[] = {0.25f, 0.8f, 1.4f, 2.05f};
constexpr float kAirProbes[] = {2.7f, 3.5f, 4.4f, 5.2f};
constexpr float kStepUp = 0.5f;         // a rise the hero runs up (ramp top onto a roof)
constexpr float kJumpMargin = 0.35f;    // feet pass this far above a top
constexpr float kRollMargin = 0.15f;    // an underside this far above the rolling body
constexpr float kRollLead = 0.12f;      // roll this long before reaching the bar
constexpr float kMinLook = 40.0f;       // units ahead, at least
constexpr float kLookSeconds = 2.2f;    // and as far as the track comes in this time
constexpr float kEscapeHorizon = 1.3f;  // seconds: a blocked lane this near is left
constexpr float kGapStep = 1.0f;
constexpr float kGapDepth = 15.0f;     // no floor this far below is a hole
constexpr float kSlopeNormal = 0.35f;  // faces turned up more than this are run up

uint32_t SolidMask() {
    return vel::Layers::GetMask({"Default", "QZR-Barrier", "QZR-Terrain"});
}

// ---- activation: a loop service that puts the bot on the hero of a running game ----

class BotAttacher final : public vel::EngineSystem {
  public:
    AutoplayBot::Options options;
    void BeginFrame() override {
        vel::GameObject* g = Modules::mainCharacter;
        if (!g || !vel::GameObject::IsAlive(g) || Modules::statusGame != StatusGame::play) return;
        auto* hero = g->GetComponent<HeroController>();
        if (!hero || hero->onlyShowMenu >= 1 || g->GetComponent<AutoplayBot>()) return;
        auto* bot = g->AddComponent<AutoplayBot>();
        bot->options = options;
        vel::log::Info(kArea, "the bot takes over '{}'", g->name());
    }
};

BotAttacher& Attacher() {
    static BotAttacher attacher;
    return attacher;
}
bool g_enabled = false;

}  // namespace

// ============================================================ activation

void AutoplayBot::Enable(bool on) {
    Enable(on, Options{});
}

void AutoplayBot::Enable(bool on, const Options& options) {
    Attacher().options = options;
    if (on == g_enabled) return;
    g_enabled = on;
    if (on) {
        vel::Engine::Get().AddSystem(&Attacher(), vel::FramePhase::control);
        return;
    }
    vel::Engine::Get().RemoveSystem(&Attacher());
    vel::GameObject* g = Modules::mainCharacter;
    if (g && vel::GameObject::IsAlive(g)) {
        if (auto* bot = g->GetComponent<AutoplayBot>()) vel::Destroy(bot);
    }
}

bool AutoplayBot::enabled() {
    return g_enabled;
}

void AutoplayBot::Update() {
    hero_ = gameObject().GetComponent<HeroController>();
    if (!hero_ || hero_->onlyShowMenu >= 1) return;
    if (Modules::statusGame != StatusGame::play) {
        tracks_.clear();
        groundCollider_ = nullptr;
        return;
    }
    // Flights ignore every contact; there is nothing to steer around.
    if (Modules::useJumper || Modules::useRocket || Modules::useCable) return;
    Sense(*hero_);
    if (steer) Decide(*hero_);
}

// ============================================================ sensing

void AutoplayBot::Sense(HeroController& hero) {
    frame_ = vel::Time::frameCount();
    const float dt = vel::Time::deltaTime();
    const glm::vec3 p = hero.transform().position();
    const uint32_t mask = SolidMask();

    vel::RaycastHit hit;
    if (vel::Physics::Raycast({p.x, p.y + 1.0f, 0.0f}, kDown, hit, 60.0f, mask) && hit.collider) {
        ground_ = hit.point.y;
        const float z = hit.collider->bounds().center.z;
        // The scroll speed, from how far the ground under the feet moved since last frame.
        if (hit.collider == groundCollider_ && dt > 0.0f) {
            const float v = (groundZ_ - z) / dt;
            if (v >= 0.0f && v < 1000.0f) worldSpeed_ = v;
        }
        groundCollider_ = hit.collider;
        groundZ_ = z;
    } else {
        ground_ = std::min(ground_, p.y);
        groundCollider_ = nullptr;
    }
    // The stream's own speed setting, when there is a stream (a roof can move too).
    if (TerrainController* t = TerrainController::current())
        worldSpeed_ = t->numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse;

    for (int lane = -1; lane <= 1; ++lane) reads_[lane + 1] = ReadLane(lane);

    // Forget what has not been seen for a while.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (frame_ - it->second.frame > 30)
            it = tracks_.erase(it);
        else
            ++it;
    }
}

float AutoplayBot::ClosingOf(const vel::Collider* c, float nearZ) {
    Track& t = tracks_[c];
    if (t.frame == frame_) return t.closing;
    const float dt = vel::Time::deltaTime();
    if (t.frame == frame_ - 1 && dt > 0.0f) {
        const float v = (t.z - nearZ) / dt;
        // Smoothed: frames with and without a physics step move things unevenly.
        t.closing = t.measured ? 0.7f * t.closing + 0.3f * v : v;
        t.measured = true;
    } else {
        t.closing = worldSpeed_;
        t.measured = false;
    }
    t.z = nearZ;
    t.frame = frame_;
    return t.measured ? std::max(t.closing, 0.0f) : worldSpeed_;
}

LaneRead AutoplayBot::ReadLane(int lane) {
    LaneRead r;
    if (!hero_) hero_ = gameObject().GetComponent<HeroController>();
    if (!hero_) return r;
    const HeroController& hero = *hero_;
    const float x = hero.moveLeftRight * static_cast<float>(lane);
    const float g = ground_;
    const float look = std::max(kMinLook, worldSpeed_ * kLookSeconds);
    const uint32_t mask = SolidMask();

    struct Seen {
        const vel::Collider* collider;
        float nearZ;
    };
    std::vector<Seen> seen;
    seen.reserve(16);
    auto probe = [&](float h) {
        for (const vel::RaycastHit& hit :
             vel::Physics::RaycastAll({x, g + h, -1.5f}, kAhead, look, mask)) {
            if (!hit.collider || hit.normal.y > kSlopeNormal) continue;  // a slope to run up
            auto it = std::find_if(seen.begin(), seen.end(),
                                   [&](const Seen& s) { return s.collider == hit.collider; });
            if (it == seen.end())
                seen.push_back({hit.collider, hit.point.z});
            else
                it->nearZ = std::min(it->nearZ, hit.point.z);
        }
    };
    for (float h : kBodyProbes) probe(h);
    for (float h : kAirProbes) probe(h);

    struct Thing {
        LaneWay way;
        float nearZ, farZ, height, closing;
    };
    std::vector<Thing> things;
    things.reserve(seen.size() + 2);
    for (const Seen& s : seen) {
        const vel::Bounds b = s.collider->bounds();
        const float farZ = b.max().z;
        if (farZ < -kHalfDepth) continue;  // already behind
        const float top = b.max().y;
        const float bottom = b.min().y;
        // The floor the hero will be on when it gets there.
        float before = g;
        vel::RaycastHit floor;
        if (vel::Physics::Raycast({x, top + 0.5f, s.nearZ - 0.1f}, kDown, floor, 40.0f, mask))
            before = floor.point.y;
        if (top <= before + kStepUp) continue;  // runs up onto it
        const float closing = ClosingOf(s.collider, b.min().z);
        if (bottom >= before + kBodyTop + 0.1f) {
            // Above the running body: only a jump could hit it.
            r.overheadNear = std::min(r.overheadNear, s.nearZ);
            r.overheadFar = std::max(r.overheadFar, farZ);
            continue;
        }
        LaneWay way = LaneWay::blocked;
        const float jumpTop =
            (Modules::usePower ? hero.jumpPowerHeight : hero.jumpNormalHeight) - kJumpMargin;
        if (top - before <= jumpTop)
            way = LaneWay::jump;
        else if (bottom - before >= kRollTop + kRollMargin)
            way = LaneWay::roll;
        things.push_back({way, s.nearZ, farZ, top - before, closing});
    }

    // Holes: no floor under the lane for a stretch.
    const float gapLook = std::min(look, worldSpeed_ * 1.0f + 6.0f);
    float holeStart = kNone, lastEmpty = -kNone;
    int empties = 0;
    for (float z = 1.0f; z <= gapLook + kGapStep; z += kGapStep) {
        const bool last = z > gapLook;
        const bool empty =
            !last && !vel::Physics::Raycast({x, g + 1.0f, z}, kDown, kGapDepth, mask);
        if (empty) {
            if (empties++ == 0) holeStart = z;
            lastEmpty = z;
            continue;
        }
        // Two empty looks in a row: a hole, not the seam between two tiles.
        if (empties >= 2) {
            things.push_back({LaneWay::jump, holeStart - 0.5f * kGapStep,
                              lastEmpty + 0.5f * kGapStep, 0.0f, worldSpeed_});
        }
        empties = 0;
    }

    std::sort(things.begin(), things.end(),
              [](const Thing& a, const Thing& b) { return a.nearZ < b.nearZ; });
    auto timeTo = [](float nearZ, float closing) {
        const float d = nearZ - kHalfDepth;
        if (d <= 0.0f) return 0.0f;
        return closing > 0.1f ? d / closing : kNone;
    };
    for (const Thing& t : things) {
        const float tt = timeTo(t.nearZ, t.closing);
        if (r.nearZ == kNone) {
            r.way = t.way;
            r.nearZ = t.nearZ;
            r.farZ = t.farZ;
            r.height = t.height;
            r.closing = t.closing;
            r.timeTo = tt;
        }
        LaneRead probe;
        probe.way = t.way;
        probe.nearZ = t.nearZ;
        probe.farZ = t.farZ;
        probe.height = t.height;
        probe.closing = t.closing;
        probe.overheadNear = r.overheadNear;
        probe.overheadFar = r.overheadFar;
        const bool passable =
            t.way == LaneWay::roll || (t.way == LaneWay::jump && JumpFits(hero, probe));
        if (!passable) {
            r.blockedTime = tt;
            break;
        }
    }
    return r;
}

bool AutoplayBot::LaneChangeClear(int toLane) {
    if (!hero_) hero_ = gameObject().GetComponent<HeroController>();
    if (!hero_ || toLane < -1 || toLane > 1) return false;
    const HeroController& hero = *hero_;
    const glm::vec3 p = hero.transform().position();
    const float dx = hero.moveLeftRight * static_cast<float>(toLane) - p.x;
    if (std::fabs(dx) < 0.01f) return true;
    const float side = dx > 0.0f ? 1.0f : -1.0f;
    const float reach = dx + side * kHalfWidth;
    const float dz = worldSpeed_ * LaneChangeTime(hero);
    const uint32_t mask = SolidMask();
    // The body's sweep: straight across and along the slant the scrolling track gives it.
    for (float h : {0.25f, 1.0f, 1.8f}) {
        for (float z0 : {-kHalfDepth, kHalfDepth}) {
            for (float slant : {0.0f, dz}) {
                const glm::vec3 dir{reach, 0.0f, slant};
                const float len = std::sqrt(reach * reach + slant * slant);
                vel::RaycastHit hit;
                if (!vel::Physics::Raycast({p.x, ground_ + h, z0}, dir / len, hit, len, mask))
                    continue;
                if (hit.normal.y > kSlopeNormal) continue;
                if (hit.collider && hit.collider->bounds().max().y <= ground_ + kStepUp) continue;
                return false;
            }
        }
    }
    const LaneRead& r = reads_[toLane + 1];
    return !(r.way == LaneWay::blocked && r.timeTo < LaneChangeTime(hero) + 0.15f);
}

// ============================================================ jump model

float AutoplayBot::LaneChangeTime(const HeroController& hero) const {
    const float speed = std::max(0.1f, hero.numSpeedAct * hero.speedMoveLeftRight);
    return hero.moveLeftRight / speed;
}

namespace {

struct JumpShape {
    float up = kNone;    // seconds after the command until the feet pass `height` rising
    float down = kNone;  // and until they fall below it again
};

// Steps the hero's jump as its controller does: a damped rise, a hover at the top, a
// downward kick and gravity.
JumpShape ShapeOf(const HeroController& hero, float height) {
    const bool power = Modules::usePower;
    const float top = power ? hero.jumpPowerHeight : hero.jumpNormalHeight;
    const float speed = hero.numSpeedAct * (power ? hero.speedJumpPower : hero.speedJumpNormal);
    const float hover = hero.timeFallNormal + (power ? hero.timeFallPower : 0.0f);
    const float dt = 1.0f / 60.0f;
    JumpShape s;
    if (height >= top) return s;
    float y = 0.0f, t = dt, damp = 1.0f;  // the command lands one frame before the rise
    while (y < top && t < 3.0f) {
        damp = std::min(damp + 0.01f, 1.5f);
        y = std::min(top, y + speed / damp * dt);
        t += dt;
        if (s.up == kNone && y >= height) s.up = t;
    }
    t += hover;
    float v = -7.0f * Modules::speedGame * hero.numSpeedAct;
    const float g = vel::Physics::gravity().y;
    while (y > height && t < 5.0f) {
        v += g * dt;
        y += v * dt;
        t += dt;
    }
    s.down = t;
    return s;
}

}  // namespace

float AutoplayBot::RiseTime(const HeroController& hero, float height) const {
    return ShapeOf(hero, height).up;
}

float AutoplayBot::AirTimeAbove(const HeroController& hero, float height) const {
    const JumpShape s = ShapeOf(hero, height);
    return s.down - s.up;
}

bool AutoplayBot::JumpFits(const HeroController& hero, const LaneRead& r) const {
    if (r.way != LaneWay::jump || r.closing <= 0.1f) return r.way == LaneWay::jump;
    const float h = r.height + kJumpMargin;
    const JumpShape s = ShapeOf(hero, h);
    if (s.up == kNone) return false;
    // Over it from the hero's front meeting its near face to the back leaving its far end.
    const float span = (r.farZ - r.nearZ + 2.0f * kHalfDepth) / r.closing;
    if (span > s.down - s.up - 0.03f) return false;
    // Something overhead while the hero is up there is hit from below.
    if (r.overheadNear != kNone) {
        const float airEnd = ShapeOf(hero, 0.0f).down;
        const float jumpAt = std::max(0.0f, (r.nearZ - kHalfDepth) / r.closing - s.up);
        const float in = (r.overheadNear - kHalfDepth) / r.closing - jumpAt;
        const float out = (r.overheadFar + kHalfDepth) / r.closing - jumpAt;
        if (out > 0.0f && in < airEnd) return false;
    }
    return true;
}

// ============================================================ decisions

void AutoplayBot::Decide(HeroController& hero) {
    const float dt = std::max(vel::Time::deltaTime(), 1.0f / 240.0f);
    const int cur =
        std::clamp(hero.doneMoveLeftRight ? hero.numberLaneOld : hero.numberLaneNew, -1, 1);
    const bool sideBusy = !hero.doneMoveLeftRight || !hero.doneBackHero;
    const bool canJump = hero.doneJumpHero && hero.doneBackHero && hero.CheckAniAllowJump();
    const LaneRead& r = reads_[cur + 1];

    // Over a low barrier or a hole in the own lane, timed so the feet are up as it arrives.
    if (r.way == LaneWay::jump && JumpFits(hero, r)) {
        const float lead = RiseTime(hero, r.height + kJumpMargin) + 1.5f * dt;
        if (r.timeTo <= lead && canJump) {
            HeroCommands::Give(hero, HeroCommand::up, false, true);
            ++jumps;
            lastDecision = "jump";
            return;
        }
    }
    // Under a bar, as late as is safe: a roll does not last long.
    if (r.way == LaneWay::roll && r.timeTo <= kRollLead + dt && !hero.isDown && hero.doneBackHero) {
        HeroCommands::Give(hero, HeroCommand::down, false, true);
        ++rolls;
        lastDecision = "roll";
        return;
    }

    // A lane with no way through soon: find a better one.
    if (r.blockedTime > kEscapeHorizon) {
        if (!sideBusy && !options.seek.empty()) Seek(hero, cur);
        return;
    }
    if (!sideBusy) {
        const float change = LaneChangeTime(hero);
        auto score = [&](int lane) {
            const LaneRead& l = reads_[lane + 1];
            // Lanes that need nothing are a little better than lanes that need a jump.
            return l.blockedTime - (l.way == LaneWay::clear ? 0.0f : 0.02f);
        };
        int best = cur;
        float bestScore = score(cur);
        for (int lane = -1; lane <= 1; ++lane) {
            if (lane == cur) continue;
            const int steps = std::abs(lane - cur);
            float s = score(lane);
            // Crossing the middle lane needs it open for the whole first move.
            if (steps == 2 && reads_[1].blockedTime < change * 2.0f + 0.1f) continue;
            s -= 0.01f * static_cast<float>(steps);
            if (s > bestScore + 0.05f) {
                best = lane;
                bestScore = s;
            }
        }
        if (best != cur) {
            const int next = cur + (best > cur ? 1 : -1);
            if (LaneChangeClear(next)) {
                if (next < cur)
                    HeroCommands::Give(hero, HeroCommand::left, false, true);
                else
                    HeroCommands::Give(hero, HeroCommand::right, false, true);
                ++laneChanges;
                lastDecision = next < cur ? "left" : "right";
                return;
            }
        }
    }
    // Nowhere to go and about to crash: a hoverboard from stock takes the hit.
    if (r.blockedTime <= 0.15f + dt && options.spendBoards && !Modules::useSkis &&
        Modules::totalSkis > 0) {
        HeroCommands::Give(hero, HeroCommand::board, false, true);
        if (Modules::useSkis) {
            ++boardsCalled;
            lastDecision = "board";
            vel::log::Info(kArea, "no way through {:.1f} ahead: a hoverboard takes the hit",
                           r.nearZ);
        }
    }
}

}  // namespace vel
