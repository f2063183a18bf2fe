// Coin attractors.
#include "game/track/MagnetController.hpp"

#include "game/state/Modules.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Physics.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

void MagnetController::FixedUpdate() {
    // Scanning the world every step is too dear; ten times a second is enough. Counted
    // in steps, not clock seconds: the same steps scan however long the game has run.
    const long step = vel::Time::fixedStepCount();
    if (lastScanStep >= 0 && step - lastScanStep < kScanSteps) return;
    lastScanStep = step;
    if (typeMagnet == TypeMagnet::sneaker && Modules::useMagnet) return;
    if (typeMagnet == TypeMagnet::hoverboard && (Modules::useMagnet || Modules::usePower)) return;

    std::vector<vel::GameObject*> coins;
    const glm::vec3 at = transform().position();
    vel::GameObject* hero = Modules::mainCharacter;
    const glm::vec3 h = hero ? hero->transform().position() : at;
    for (vel::Collider* c : vel::Physics::OverlapSphere(at, radiusMagnet)) {
        vel::GameObject& g = c->gameObject();
        const auto* info = g.GetComponent<ItemInformation>();
        if (!info || info->typeItem != TypeItems::coin || g.GetComponent<MoveToMagnet>()) continue;
        // Only coins the player can see: a row still waiting for its reveal is left alone.
        if (g.children().empty() || !g.children().front()->activeSelf()) continue;
        if (std::find(coins.begin(), coins.end(), &g) != coins.end()) continue;
        if (typeMagnet != TypeMagnet::magnet) {
            // Shoes and board only pick up what the hero has just passed over in his lane.
            const glm::vec3 p = g.transform().position();
            if (!(std::abs(h.x - p.x) <= 0.5f && h.y > p.y && h.z > p.z)) continue;
        }
        coins.push_back(&g);
    }
    if (coins.empty()) return;
    SetupCoins(coins, typeMagnet == TypeMagnet::magnet ? &gameObject() : hero);
}

void MagnetController::SetupCoins(const std::vector<vel::GameObject*>& coinSet,
                                  vel::GameObject* objectFollow) {
    if (!objectFollow) return;
    for (vel::GameObject* coin : coinSet) {
        if (coin->GetComponent<MoveToMagnet>()) continue;
        auto* pull = coin->AddComponent<MoveToMagnet>();
        pull->myMagnet = objectFollow;
        pull->speedMove = speedMove;
        pull->radiusEnd = radiusEnd;
        pull->Begin();
    }
}

}  // namespace vel
