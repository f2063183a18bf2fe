// Barrier record.
#include "game/track/BarrierInformation.hpp"

#include "game/track/GameBarrierController.hpp"
#include "platform/core/GameObject.hpp"

namespace vel {

// Resolves which object stands for the whole barrier, maps that reference across on cloning, and
// hides the object on request.
void BarrierInformation::Awake() {
    if (!parentBarrier) parentBarrier = &gameObject();
}

void BarrierInformation::RemapReferences(const vel::CloneMap& map) {
    parentBarrier = map.Map(parentBarrier);
}

bool BarrierInformation::ClearBarrier() {
    if (neverDestroy) return false;
    vel::GameObject* whole = parentBarrier ? parentBarrier : &gameObject();
    // ResetBarrier clears startNow, so the barrier does not drive on if shown again without
    // CallStart.
    if (auto* mover = whole->GetComponent<GameBarrierController>()) mover->ResetBarrier();
    whole->SetActive(false);
    return true;
}

}  // namespace vel
