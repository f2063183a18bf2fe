// Loading sequence.
#include "game/flow/LoadController.hpp"

#include "game/flow/RunEffectPanel.hpp"
#include "game/state/Modules.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Image.hpp"

#include <glm/glm.hpp>

namespace vel {

LoadController::LoadController() {
    // Invoke finds the steps by these names, so renaming one here means changing the matching
    // Invoke call as well.
    RegisterCall("CallStart", &LoadController::CallStart);
    RegisterCall("CallRun", &LoadController::CallRun);
    RegisterCall("CheckProgress", &LoadController::CheckProgress);
    RegisterCall("NextScene", &LoadController::NextScene);
}

void LoadController::RemapReferences(const vel::CloneMap& map) {
    poolTerrains = map.Map(poolTerrains);
    poolOthers = map.Map(poolOthers);
    imgProgress = map.Map(imgProgress);
    effectPanel = map.Map(effectPanel);
}

void LoadController::CallStart() {
    // Published before the delayed steps run, because CallRun and CheckProgress look for the
    // builder on Modules::poolTerrains.
    Modules::poolTerrains = poolTerrains;
    Modules::poolOthers = poolOthers;
    Invoke("CallRun", 1.0f);
}

void LoadController::CallRun() {
    auto* builder =
        Modules::poolTerrains ? Modules::poolTerrains->GetComponent<CreatePoolTerrains>() : nullptr;
    if (builder) {
        builder->CallStart();
    } else {
        vel::log::Warn("Loading", "no segment pool builder; going on with an empty pool");
    }
    Invoke("CheckProgress", 0.02f);
}

void LoadController::CheckProgress() {
    auto* builder =
        Modules::poolTerrains ? Modules::poolTerrains->GetComponent<CreatePoolTerrains>() : nullptr;
    // Without a builder the fill counts as 1, so loading goes straight on. A fill of 0.25 colours
    // the bar a quarter of the way from colorStart to colorEnd.
    const float fill = builder ? builder->GetPercent() : 1.0f;
    if (imgProgress) {
        imgProgress->setFillAmount(fill);
        imgProgress->color = glm::mix(colorStart, colorEnd, fill);
    }
    if (fill < 1.0f) {
        // Each poll schedules just one more, and the return keeps NextScene from being set off
        // before the fill reaches 1.
        Invoke("CheckProgress", 0.02f);
        return;
    }
    if (effectPanel) {
        // The panel is made active first, then told to close; the scene change follows 1.2 s
        // later.
        effectPanel->SetActive(true);
        if (auto* panel = effectPanel->GetComponent<RunEffectPanel>()) panel->CallClose();
    }
    Invoke("NextScene", 1.2f);
}

void LoadController::NextScene() {
    // Drops the calls still pending on this object, so no loading step runs again while the next
    // scene loads.
    CancelInvoke();
    vel::SceneManager::LoadSceneAsync(nameSceneLoad);
}

}  // namespace vel
