// SettingPages: layout in, the menu's settings dialog out.
#include "game/flow/SettingPages.hpp"

#include "game/flow/PageMainGame.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/ui/Canvas.hpp"

namespace vd {

void SettingPages::Awake() {
    vel::GameObject* canvasObj = vel::GameObject::Create("SettingCanvas", &transform());
    canvasObj->setLayer(gameObject().layer());
    canvasObj->AddComponent<vel::Canvas>()->sortingOrder = sortingOrder;
    vel::GameObject* root = nullptr;
    try {
        auto templates = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
        if (templates.size() != 1) throw vel::DataError(file + ": expected exactly one root");
        root = vel::Instantiate(*templates.front(), &canvasObj->transform());
        root->setName(templates.front()->name());
    } catch (const vel::DataError& e) {
        vel::log::Error("Flow", "settings dialog not loaded: {}", e.what());
        return;
    }
    vel::GameObject* box = root->FindChild("SettingBox");
    if (vel::GameObject* list = root->FindChild("ListLanguageBox")) list->SetActive(false);
    if (box) box->SetActive(false);
    if (PageMainGame* page = PageMainGame::instance()) page->mesSetting = box;
}

void CurvedWorldEffect::Awake() {
    if (Modules::curvedWorld == 0) gameObject().SetActive(false);
}

void CurvedWorldEffect::OnEnable() {
    vel::RenderSettings::Get().curvedWorld = true;
}

void CurvedWorldEffect::OnDisable() {
    vel::RenderSettings::Get().curvedWorld = false;
}

}  // namespace vd
