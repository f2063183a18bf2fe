// DailyTokenPlacer: one token per placed segment, ahead of a ground coin row.
#include "game/progression/DailyTokenPlacer.hpp"

#include "game/state/Modules.hpp"
#include "game/track/ArmingRules.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/TerrainInformation.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/physics/SphereCollider.hpp"

#include <vector>

namespace vel {

namespace {

constexpr const char* kTokenName = "DailyToken";
constexpr float kAheadOfRow = 2.0f;   // units before the row's first coin
constexpr float kGroundRow = 1.6f;    // rows above this stand on roofs or fences
constexpr float kTokenHeight = 1.2f;  // as the authored pickups stand

unsigned gTurn = 0;

// Looks for the token by name among the segment's direct children and builds it only when none is
// there, so a segment placed again keeps its one token. The kind and the position are left to
// Place, which sets them on each placement.
vel::GameObject* TokenOf(TerrainInformation& segment) {
    vel::GameObject& root = segment.gameObject();
    for (const auto& child : root.children())
        if (child->name() == kTokenName) return child.get();
    vel::GameObject* token = vel::GameObject::Create(kTokenName, &root.transform());
    token->setLayer(vel::Layers::NameToLayer("QZR-Item"));
    auto* item = token->AddComponent<ItemInformation>();
    item->percentShow = 100;
    item->speedRotate = 90.0f;
    vel::SphereColliderDesc desc;
    desc.isTrigger = true;
    desc.radius = 0.9f;
    token->AddComponent<vel::SphereCollider>(desc);
    // Stays hidden until Place has given it a kind and a position.
    token->SetActive(false);
    return token;
}

}  // namespace

void DailyTokenPlacer::Install() {
    TerrainInformation::onArmed = [](TerrainInformation& segment) { Place(segment); };
}

void DailyTokenPlacer::Reset() {
    gTurn = 0;
}

void DailyTokenPlacer::Place(TerrainInformation& segment) {
    const bool missions = !Modules::dataMissionsUse.empty();
    const bool challenge = !Modules::dataChallengeUse.empty();
    vel::GameObject* existing = nullptr;
    for (const auto& child : segment.gameObject().children())
        if (child->name() == kTokenName) existing = child.get();
    if (!missions && !challenge) {
        // A token shown by an earlier placement would otherwise stay on the track with no goal
        // active.
        if (existing) existing->SetActive(false);
        return;
    }
    // The ground coin rows the segment armed this time, in the segment's own frame
    // (rows sit in holders of their own).
    const glm::vec3 origin = segment.transform().position();
    std::vector<glm::vec3> rows;
    for (vel::GameObject* d : segment.listDisplays) {
        const auto* item = d->GetComponent<ItemInformation>();
        if (!item || item->typeItem != TypeItems::coin || !d->activeInHierarchy()) continue;
        const glm::vec3 at = d->transform().position() - origin;
        if (at.y < kGroundRow) rows.push_back(at);
    }
    if (rows.empty()) {
        if (existing) existing->SetActive(false);
        return;
    }
    // The turn moves on only when a token is really placed, so segments without a ground row do
    // not upset the alternation.
    const unsigned turn = gTurn++;
    vel::GameObject* token = existing ? existing : TokenOf(segment);
    auto* item = token->GetComponent<ItemInformation>();
    // With both goals active, even turns give a mission token and odd turns a challenge token; a
    // goal active alone gets every turn.
    item->typeItem =
        missions && (!challenge || turn % 2 == 0) ? TypeItems::missions : TypeItems::challenge;
    // Halving the turn gives both kinds the same run of rows: with two rows, turns 0 and 1 use row
    // 0, turns 2 and 3 row 1. Plain turn % 2 would tie each kind to one row.
    const glm::vec3 row = rows[(turn / 2) % rows.size()];
    token->transform().setLocalPosition(glm::vec3(row.x, kTokenHeight, row.z - kAheadOfRow));
    token->SetActive(true);
    ArmingRules::ArmObject(*token);
}

}  // namespace vel
