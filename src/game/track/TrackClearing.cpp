// Clearing the track around a point.
#include "game/track/TrackClearing.hpp"

#include "game/track/BarrierInformation.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/physics/Physics.hpp"

namespace vel {

// Finds what to clear by a physics overlap test, looking at the components on each touched
// collider's own object. Barriers go through their own ClearBarrier, while a pickup is reset
// before it is switched off. An object carrying both components gets both treatments.
void ClearTrackAround(const glm::vec3& center, float radius) {
    for (vel::Collider* c : vel::Physics::OverlapSphere(center, radius)) {
        vel::GameObject& g = c->gameObject();
        if (auto* bi = g.GetComponent<BarrierInformation>()) bi->ClearBarrier();
        if (auto* item = g.GetComponent<ItemInformation>()) {
            const TypeItems k = item->typeItem;
            if (k != TypeItems::nextGate && k != TypeItems::startTunner &&
                k != TypeItems::endTunner) {
                item->ResetItem();
                g.SetActive(false);
            }
        }
    }
}

}  // namespace vel
