// Barrier record.
#include "game/track/BarrierInformation.hpp"

#include "platform/core/GameObject.hpp"

namespace vd {

void BarrierInformation::Awake() {
    if (!parentBarrier) parentBarrier = &gameObject();
}

void BarrierInformation::RemapReferences(const vel::CloneMap& map) {
    parentBarrier = map.Map(parentBarrier);
}

}  // namespace vd
