// HighItemsController: lays lines of airborne coins (with the odd power-up) ahead of a
// flying hero, and keeps the pools of pickup particle effects.
#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace vel {

class HighItemsController : public vel::Behaviour<HighItemsController> {
  public:
    // Height of the airborne lines; with track content loaded its flightHeight is used, the
    // height every flight rises to.
    float heighItems = 27.0f;
    float farMaxItems = 50.0f;            // z ahead of the hero where they are laid
    glm::vec2 rangeChange{15.0f, 30.0f};  // coins per line
    int percentItems = 5;                 // chance that a line carries power-ups
    std::vector<vel::GameObject*> listCoins;
    std::vector<vel::GameObject*> listItems;
    std::vector<vel::GameObject*> listParCoins;
    std::vector<vel::GameObject*> listParEatCoins;
    std::vector<vel::GameObject*> listParEatItems;
    bool lockAllItem = true;  // pools cleared since the last flight
    int oldIndexCoins = 0;
    int runCoinLane = 0;
    int totalCoinLane = 15;
    int indexLane = 0;  // -1 left, 0 middle, 1 right
    int oldLane = 0;
    float distance = 5.0f;  // spacing along z
    // Sounds of the three effect pools (null plays nothing).
    vel::AudioClipPtr audioParCoins, audioParEatCoins, audioParEatItems;
    // The authored templates the pools were copied from (kept alive with the copies).
    std::shared_ptr<std::vector<std::unique_ptr<vel::GameObject>>> templates;

    // Copies `count` of each template into a pool, as idle children of this object.
    void FillPool(std::vector<vel::GameObject*>& pool, const vel::GameObject& tmpl, int count);

    void Awake() override;
    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // Deactivates every airborne coin and item (a power is taken; the run is reset).
    void ResetAllItems();
    // Coin-appear effect on `parent`.
    void PlayEffectCoin(vel::GameObject* parent);
    // Coin-taken and item-taken effects at `point`.
    void PlayEffectEatCoins(const glm::vec3& point);
    void PlayEffectEatItems(const glm::vec3& point);

    // The generator of the running game, or null.
    [[nodiscard]] static HighItemsController* current();

  private:
    void Lay(vel::GameObject& item, float x);
    void LayPowerUps();
    void NewLine();
    static vel::GameObject* FreeEffect(const std::vector<vel::GameObject*>& pool);
    static void PlayEntry(vel::GameObject& entry, const vel::AudioClipPtr& audio, bool coin);
};

}  // namespace vel
