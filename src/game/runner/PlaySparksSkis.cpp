// Board sparks on a wall ride.
#include "game/runner/PlaySparksSkis.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace vel {

// Restarts the chosen side's particle effect, doing nothing if the side or its particle system is
// absent, and points both sides at a clone's own objects after copying.
void PlaySparksSkis::PlayParticle(bool leftSide) {
    vel::GameObject* side = leftSide ? parLeft : parRight;
    if (!side) return;
    if (auto* ps = side->GetComponent<vel::ParticleSystem>()) {
        ps->Stop();
        ps->Play();
    }
}

void PlaySparksSkis::RemapReferences(const vel::CloneMap& map) {
    parLeft = map.Map(parLeft);
    parRight = map.Map(parRight);
}

}  // namespace vel
