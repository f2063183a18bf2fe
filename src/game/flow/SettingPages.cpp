// SettingPages: layout in, the menu's settings dialog out.
#include "game/flow/SettingPages.hpp"

#include "game/flow/LayoutFile.hpp"
#include "game/flow/MessageSetting.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/ui/Canvas.hpp"

namespace vel {

// Loads two layouts onto canvases of their own, the settings dialog and, one sorting step higher,
// the controls panel, and hides their boxes until something activates them. The dialog box goes to
// the play page, and the controls panel goes to the dialog's own component. If the first load
// fails, the second is not tried. The curved-world component mirrors its enabled state into one
// shared render flag.
void SettingPages::Awake() {
    vel::GameObject* root = LoadLayoutOnCanvas(gameObject(), "SettingCanvas", file, sortingOrder,
                                               "Flow", "settings dialog");
    if (!root) return;
    vel::GameObject* box = root->FindChild("SettingBox");
    if (vel::GameObject* list = root->FindChild("ListLanguageBox")) list->SetActive(false);
    if (box) box->SetActive(false);
    // A layout without the box stores null here, so the page's field is overwritten either way.
    if (PageMainGame* page = PageMainGame::instance()) page->mesSetting = box;

    vel::GameObject* controls = LoadLayoutOnCanvas(gameObject(), "ControlsCanvas", controlsFile,
                                                   sortingOrder + 1, "Flow", "controls panel");
    if (!controls) return;
    vel::GameObject* panel = controls->FindChild("ControlsBox");
    if (panel) panel->SetActive(false);
    if (box) {
        if (auto* dialog = box->GetComponent<MessageSetting>()) dialog->controlsBox = panel;
    }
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

}  // namespace vel
