// Segment contents: collecting, restoring and re-arming.
#include "game/track/TerrainInformation.hpp"

#include "game/state/Modules.hpp"
#include "game/track/ArmingRules.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/ItemInformation.hpp"
#include "platform/core/GameObject.hpp"

namespace vel {
namespace {

// Gathers a segment's displays and substitutes into two flat lists with their starting local
// positions, and puts them back each time the segment is placed. GetStart has to run first,
// because Restart and Update index the position lists in step with the object lists. Restart
// either does the whole job at once or only sets startReset, and Update then works through it in
// batches. Both paths handle the substitutes before the displays and call onArmed at the end.
void AppendChildren(vel::GameObject* holder, std::vector<vel::GameObject*>& out) {
    if (!holder) return;
    for (auto& c : holder->children()) out.push_back(c.get());
}

}  // namespace

void TerrainInformation::GetStart() {
    listDisplays.clear();
    listInsteads.clear();
    listOriginPointDisplays.clear();
    listOriginPointInsteads.clear();
    AppendChildren(containDisplays, listDisplays);
    AppendChildren(containInsteads, listInsteads);
    if (coinDisplays) {
        for (auto& row : coinDisplays->children()) AppendChildren(row.get(), listDisplays);
    }
    if (coinInsteads) {
        for (auto& row : coinInsteads->children()) AppendChildren(row.get(), listInsteads);
    }
    // A listed object that is itself a barrier or pickup becomes one display. Anything else counts
    // as a holder, so its direct children are added instead.
    for (vel::GameObject* o : listObjectChilds) {
        if (!o) continue;
        if (o->GetComponent<GameBarrierController>() || o->GetComponent<ItemInformation>()) {
            listDisplays.push_back(o);
        } else {
            AppendChildren(o, listDisplays);
        }
    }
    // Positions are recorded only once both lists are complete, so index i means the same object
    // in a list and in its position list.
    for (vel::GameObject* d : listDisplays)
        listOriginPointDisplays.push_back(d->transform().localPosition());
    for (vel::GameObject* s : listInsteads)
        listOriginPointInsteads.push_back(s->transform().localPosition());
}

void TerrainInformation::ArmDisplay(vel::GameObject& display) const {
    if (clearOfBarriers && display.GetComponent<GameBarrierController>()) {
        display.SetActive(false);
        return;
    }
    display.SetActive(true);
    ArmingRules::ArmObject(display);
}

void TerrainInformation::Restart(bool handleSafe) {
    if (objectTwoSide) objectTwoSide->SetActive(Modules::reducedEffect != 2);
    if (!handleSafe) {
        // Substitutes first: arming a display may show one that must then stay.
        for (size_t i = 0; i < listInsteads.size(); ++i) {
            listInsteads[i]->transform().setLocalPosition(listOriginPointInsteads[i]);
            listInsteads[i]->SetActive(false);
        }
        for (size_t i = 0; i < listDisplays.size(); ++i) {
            listDisplays[i]->transform().setLocalPosition(listOriginPointDisplays[i]);
            ArmDisplay(*listDisplays[i]);
        }
        if (onArmed) onArmed(*this);
        return;
    }
    // Rewinding both counters makes a new placement during an unfinished pass begin again at the
    // first substitute.
    runReset = 0;
    typeReset = 0;
    startReset = true;
}

void TerrainInformation::Update() {
    if (!startReset) return;
    // Switching from substitutes to displays uses up one step too. With 3 substitutes, 12 displays
    // and handelPerTime 10, the first call hides 3, switches and arms 6; the second arms the other
    // 6 and then finishes.
    for (int n = 0; n < handelPerTime; ++n) {
        if (typeReset == 0) {
            if (runReset < static_cast<int>(listInsteads.size())) {
                listInsteads[runReset]->SetActive(false);
                listInsteads[runReset]->transform().setLocalPosition(
                    listOriginPointInsteads[runReset]);
                ++runReset;
            } else {
                typeReset = 1;
                runReset = 0;
            }
        } else {
            if (runReset >= static_cast<int>(listDisplays.size())) {
                runReset = 0;
                typeReset = 0;
                startReset = false;
                if (onArmed) onArmed(*this);
                return;
            }
            vel::GameObject* d = listDisplays[runReset];
            d->transform().setLocalPosition(listOriginPointDisplays[runReset]);
            ArmDisplay(*d);
            ++runReset;
        }
    }
}

void TerrainInformation::RemapReferences(const vel::CloneMap& map) {
    // The recorded positions need no mapping: they are plain local values, not pointers.
    objectTwoSide = map.Map(objectTwoSide);
    containDisplays = map.Map(containDisplays);
    containInsteads = map.Map(containInsteads);
    coinDisplays = map.Map(coinDisplays);
    coinInsteads = map.Map(coinInsteads);
    for (auto& o : listObjectChilds) o = map.Map(o);
    for (auto& o : listDisplays) o = map.Map(o);
    for (auto& o : listInsteads) o = map.Map(o);
}

}  // namespace vel
