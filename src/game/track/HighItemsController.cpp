// Airborne coin lines and the pickup effect pools.
#include "game/track/HighItemsController.hpp"

#include "game/state/Modules.hpp"
#include "game/state/RunRandom.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/ParticleSystem.hpp"

#include <cmath>

namespace vel {
namespace {

// Lays coins one after another ahead of a flying hero, and serves pickup effects from separate
// pools. FixedUpdate acts only during play: it lays a coin once the last one has come near enough,
// counts the coins of the line, and changes lane when the line is full. Lay moves a pooled object
// onto the front segment, and being inactive in the hierarchy is what makes it free for reuse.
// When no flight is on, ResetAllItems takes everything back once.
bool Flying() {
    return Modules::useJumper || Modules::useRocket || Modules::useCable;
}

// The segment furthest ahead of the hero; airborne pickups ride on it.
vel::GameObject* FrontSegment() {
    TerrainController* t = TerrainController::current();
    if (!t) return nullptr;
    vel::GameObject* best = nullptr;
    for (vel::GameObject* g : t->listShowTerrain) {
        if (!best || g->transform().position().z > best->transform().position().z) best = g;
    }
    return best;
}

// Idle means out of play: hidden, or left on a segment that has gone.
bool Idle(const vel::GameObject* g) {
    return !g->activeInHierarchy();
}

// Halves go to the even neighbour in the default rounding mode, so 7.5 gives 8 and 2.5 gives 2.
int RoundEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

HighItemsController* HighItemsController::current() {
    return Modules::poolOthers ? Modules::poolOthers->GetComponent<HighItemsController>() : nullptr;
}

void HighItemsController::Awake() {
    // The pools outlive the loading scene, like the segment pool.
    if (!gameObject().parent()) vel::DontDestroyOnLoad(&gameObject());
    // The first controller to wake stays registered; a later one does not replace it.
    if (!Modules::poolOthers) Modules::poolOthers = &gameObject();
}

void HighItemsController::FillPool(std::vector<vel::GameObject*>& pool, const vel::GameObject& tmpl,
                                   int count) {
    for (int i = 0; i < count; ++i) {
        vel::GameObject* g = vel::Instantiate(tmpl, &transform());
        g->setName(tmpl.name());
        // Copies start inactive because Idle reads that as free to lay.
        g->SetActive(false);
        pool.push_back(g);
    }
}

void HighItemsController::Lay(vel::GameObject& item, float x) {
    item.transform().SetParent(&transform(), false);
    item.SetActive(true);
    // The position is set before CallStart, which reads z to decide whether the item may show.
    // Joining the segment comes last, so that the item then travels with the road.
    item.transform().setPosition({x, CreatePoolTerrains::FlightHeight(heighItems), farMaxItems});
    if (auto* info = item.GetComponent<ItemInformation>()) info->CallStart();
    if (vel::GameObject* seg = FrontSegment()) item.transform().SetParent(&seg->transform(), true);
}

void HighItemsController::NewLine() {
    // The count starts at 1 because the coin just laid is taken as the first of the new line.
    runCoinLane = 1;
    totalCoinLane = RunRandom::Track().Range(RoundEven(rangeChange.x), RoundEven(rangeChange.y));
}

void HighItemsController::FixedUpdate() {
    if (Modules::statusGame != StatusGame::play) return;
    if (!Flying()) {
        // Clear once after each flight; the lines are only for a hero up in the air.
        if (!lockAllItem) {
            ResetAllItems();
            lockAllItem = true;
        }
        return;
    }
    lockAllItem = false;
    if (listCoins.empty()) return;
    // The pool is public and can change size, so a stale index falls back to the first coin.
    if (oldIndexCoins < 0 || oldIndexCoins >= static_cast<int>(listCoins.size())) oldIndexCoins = 0;
    vel::GameObject* last = listCoins[oldIndexCoins];
    if (Idle(last)) {
        // The first coin of a flight goes down at once.
        Lay(*last, static_cast<float>(indexLane) * 5.0f);
        NewLine();
        return;
    }
    // With farMaxItems 50 and distance 5, the next coin waits until the last one has reached z 45
    // or less.
    if (last->transform().position().z > farMaxItems - distance) return;
    int next = -1;
    for (size_t i = 0; i < listCoins.size(); ++i) {
        if (Idle(listCoins[i])) {
            next = static_cast<int>(i);
            break;
        }
    }
    // With every coin in use nothing is laid, and the search runs again on the next step.
    if (next < 0) return;
    float x = static_cast<float>(indexLane) * 5.0f;
    if (oldLane != indexLane) {
        // One coin halfway marks the change of lane.
        x = 2.5f * static_cast<float>(indexLane != 0 ? indexLane : oldLane);
        oldLane = indexLane;
    }
    Lay(*listCoins[next], x);
    oldIndexCoins = next;
    ++runCoinLane;
    // The equality lets this happen at most once per line. With rangeChange.x at 15, 7.5 rounds to
    // 8, so it falls on the eighth coin, and useJumper skips the chance.
    if (runCoinLane == RoundEven(rangeChange.x / 2.0f) &&
        (RunRandom::Track().Range(0, 100) < percentItems || Modules::useJumper)) {
        LayPowerUps();
    }
    if (runCoinLane < totalCoinLane) return;
    oldLane = indexLane;
    // From the middle the next line goes to a random side; from a side it returns to the middle.
    indexLane = indexLane == 0 ? (RunRandom::Track().Range(0, 2) == 0 ? -1 : 1) : 0;
    NewLine();
}

void HighItemsController::LayPowerUps() {
    std::vector<vel::GameObject*> candidates;
    for (vel::GameObject* g : listItems) {
        if (!Idle(g)) continue;
        const auto* info = g->GetComponent<ItemInformation>();
        // Another flight is only offered to a hero on the trampoline.
        if (!Modules::useJumper && info &&
            (info->typeItem == TypeItems::jetpack || info->typeItem == TypeItems::hoverbike))
            continue;
        candidates.push_back(g);
    }
    // Mode 0 lays one item and mode 1 lays two, both in lanes the coins are not using. With
    // useJumper it is the pair or nothing, as fewer than two candidates leave lanes empty.
    const int mode = Modules::useJumper ? 1 : RunRandom::Track().Range(0, 2);
    std::vector<int> lanes;
    if (mode == 0 && !candidates.empty()) {
        lanes = {indexLane == 0 ? (RunRandom::Track().Range(0, 2) == 0 ? -1 : 1) : 0};
    } else if (mode == 1 && candidates.size() >= 2) {
        if (indexLane == -1)
            lanes = {0, 1};
        else if (indexLane == 1)
            lanes = {0, -1};
        else
            lanes = {-1, 1};
    }
    for (int lane : lanes) {
        const int k = RunRandom::Track().Range(0, static_cast<int>(candidates.size()));
        vel::GameObject* item = candidates[k];
        // The chosen item is removed so the second lane cannot draw it again.
        candidates.erase(candidates.begin() + k);
        Lay(*item, static_cast<float>(lane) * 5.0f);
    }
}

void HighItemsController::ResetAllItems() {
    for (auto* pool : {&listCoins, &listItems}) {
        for (vel::GameObject* g : *pool) {
            // Laid items hang under road segments, so an entry may have been destroyed along with
            // its parent.
            if (!vel::GameObject::IsAlive(g)) continue;
            if (auto* info = g->GetComponent<ItemInformation>()) info->ResetItem();
            g->SetActive(false);
            // Back home, so a segment placed again later does not carry it along.
            g->transform().SetParent(&transform(), false);
        }
    }
}

vel::GameObject* HighItemsController::FreeEffect(const std::vector<vel::GameObject*>& pool) {
    for (vel::GameObject* e : pool) {
        if (!vel::GameObject::IsAlive(e)) continue;
        const vel::ParticleSystem* first = nullptr;
        if (!e->children().empty())
            first = e->children().front()->GetComponent<vel::ParticleSystem>();
        // Only the first child's particle system decides. An entry without children, or whose
        // first child has no system, counts as free.
        if (!first || !first->isPlaying()) return e;
    }
    return nullptr;  // all busy: this effect is skipped
}

void HighItemsController::PlayEntry(vel::GameObject& entry, const vel::AudioClipPtr& audio,
                                    bool coin) {
    // The entry is switched on before its particle systems are told to play.
    entry.SetActive(true);
    Modules::PlayAudioClipFree(audio, coin);
    for (auto& child : entry.children()) {
        if (auto* ps = child->GetComponent<vel::ParticleSystem>()) ps->Play(true);
    }
}

void HighItemsController::PlayEffectCoin(vel::GameObject* parent) {
    vel::GameObject* e = FreeEffect(listParCoins);
    if (!e || !parent) return;
    // The effect becomes a child of the item, so it moves along with it; the two effects for taken
    // pickups stay at a world point instead.
    e->transform().SetParent(&parent->transform(), false);
    e->transform().setLocalPosition(glm::vec3(0.0f));
    PlayEntry(*e, audioParCoins, true);
}

void HighItemsController::PlayEffectEatCoins(const glm::vec3& point) {
    vel::GameObject* e = FreeEffect(listParEatCoins);
    if (!e) return;
    e->transform().setPosition(point);
    PlayEntry(*e, audioParEatCoins, true);
}

void HighItemsController::PlayEffectEatItems(const glm::vec3& point) {
    vel::GameObject* e = FreeEffect(listParEatItems);
    if (!e) return;
    e->transform().setPosition(point);
    PlayEntry(*e, audioParEatItems, false);
}

void HighItemsController::RemapReferences(const vel::CloneMap& map) {
    for (auto* pool : {&listCoins, &listItems, &listParCoins, &listParEatCoins, &listParEatItems})
        for (auto& g : *pool) g = map.Map(g);
}

}  // namespace vel
