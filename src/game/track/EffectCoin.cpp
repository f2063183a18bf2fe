// The flying coin of the result, menu and shop pages.
#include "game/track/EffectCoin.hpp"

#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Tween.hpp"

namespace vel {

// Flies a coin to its end point by tween, directly or through a middle point, and both ways finish
// in Arrive. A new SetUp cancels the tweens still on the object first.
void EffectCoin::SetUp(const glm::vec3& posEnd) {
    gameObject().SetActive(true);
    vel::Tween::Cancel(&gameObject());
    vel::Tween::MoveLocal(&gameObject(), posEnd, 0.5f).onComplete([this] { Arrive(); });
}

void EffectCoin::SetUp(const glm::vec3& posMid, const glm::vec3& posEnd) {
    gameObject().SetActive(true);
    vel::Tween::Cancel(&gameObject());
    vel::Tween::MoveLocal(&gameObject(), posMid, 0.15f).onComplete([this, posEnd] {
        // The second leg starts when the first completes, so both take 0.15 + 0.35 = 0.5 s, as
        // long as the direct flight.
        vel::Tween::MoveLocal(&gameObject(), posEnd, 0.35f).onComplete([this] { Arrive(); });
    });
}

void EffectCoin::Arrive() {
    gameObject().SetActive(false);
    Modules::PlayAudioClipFree(Modules::audioCoin, false);
    if (pulseTarget) vel::Tween::Pulse(pulseTarget, 1.2f, 0.2f);
    if (onArrive) onArrive();
}

void EffectCoin::RemapReferences(const vel::CloneMap& map) {
    pulseTarget = map.Map(pulseTarget);
}

}  // namespace vel
