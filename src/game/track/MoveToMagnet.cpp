// The pull of one coin toward an attractor.
#include "game/track/MoveToMagnet.hpp"

#include "game/state/Modules.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Json.hpp"
#include "platform/physics/Collider.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

void SetColliders(vel::GameObject& g, bool on) {
    for (vel::Collider* c : g.GetComponents<vel::Collider>()) c->setEnabled(on);
}

}  // namespace

void MoveToMagnet::Start() {
    Begin();
}

void MoveToMagnet::Begin() {
    if (begun_) return;
    begun_ = true;
    ++coinsPulling;
    vel::GameObject& coin = gameObject();
    oldParent = coin.parent();
    startX_ = coin.transform().position().x;
    coin.transform().SetParent(nullptr, true);
    // The hero's pickup trigger must not count a coin that is already on its way.
    SetColliders(coin, false);
}

void MoveToMagnet::FixedUpdate() {
    if (done_) return;
    Begin();
    if (!vel::GameObject::IsAlive(myMagnet) || myMagnet->destroying() ||
        Modules::statusGame == StatusGame::over) {
        DestroyMe();
        return;
    }
    vel::Transform& t = transform();
    const glm::vec3 target = myMagnet->transform().position();
    const glm::vec3 p = t.position();
    const glm::vec3 d = target - p;
    const float dist = glm::length(d);
    if (dist <= radiusEnd) {
        if (HighItemsController* fx = HighItemsController::current()) fx->PlayEffectEatCoins(p);
        ItemInformation::CountCoin();
        ++coinsTaken;
        // Lanes are 5 apart: half of that from the hero is another lane.
        if (const vel::GameObject* hero = Modules::mainCharacter;
            hero && std::abs(startX_ - hero->transform().position().x) >= 2.5f) {
            ++coinsTakenFromSide;
        }
        DestroyMe();
        return;
    }
    // Straight at the target without turning the coin, so it comes back upright on the
    // next placement of its segment; never past the target.
    t.setPosition(p + d / dist * std::min(speedMove, dist));
}

void MoveToMagnet::DestroyMe() {
    if (done_) return;
    done_ = true;
    if (begun_) --coinsPulling;
    vel::GameObject& coin = gameObject();
    if (vel::GameObject::IsAlive(oldParent))
        coin.transform().SetParent(&oldParent->transform(), true);
    SetColliders(coin, true);
    if (auto* info = coin.GetComponent<ItemInformation>()) info->ResetItem();
    coin.SetActive(false);
    vel::Destroy(this);
}

vel::Json DumpMagnet() {
    return {{"pulling", MoveToMagnet::coinsPulling},
            {"taken", MoveToMagnet::coinsTaken},
            {"takenFromSide", MoveToMagnet::coinsTakenFromSide}};
}

}  // namespace vel
