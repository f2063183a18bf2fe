// RaceDialogs: templates in, copies under a canvas of their own, references handed out.
#include "game/online/RaceDialogs.hpp"

#include "game/online/MessageFindOpponent.hpp"
#include "game/online/MessageResultOnline.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/online/RivalDisplay.hpp"
#include "game/online/RunEffectViewEnemy.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Ui.hpp"

namespace vel {

// Builds the race's user interface in two steps. Awake copies every layout file under one canvas,
// records the dialogs in made_, then hands them to the controller and to Modules and hides them.
// Start relies on the controller Awake found or added on this same object, giving it a camera if
// it has none and wiring the online button if one is named.
vel::GameObject* RaceDialogs::Dialog(const std::string& name) const {
    // Names need not be unique: the first match in file order wins. Null also covers a dialog
    // whose file failed to load.
    for (vel::GameObject* g : made_)
        if (g->name() == name) return g;
    return nullptr;
}

void RaceDialogs::Awake() {
    vel::GameObject* canvasObj = vel::GameObject::Create("RaceCanvas", &transform());
    canvasObj->setLayer(gameObject().layer());
    canvasObj->AddComponent<vel::Canvas>()->sortingOrder = sortingOrder;
    for (const std::string& file : files) {
        // The try sits inside the loop, so a file that fails is logged and the next ones still
        // load.
        try {
            // One root per file, copied whole, so that the dialogs of a file keep
            // their references to each other.
            for (auto& templ : vel::SceneReader::LoadTemplates(vel::DataDir() / file)) {
                vel::GameObject* copy = vel::Instantiate(*templ, &canvasObj->transform());
                copy->setName(templ->name());
                // Only the root's direct children count as dialogs; deeper objects are neither
                // found by Dialog nor hidden one by one.
                for (const auto& dialog : copy->children()) made_.push_back(dialog.get());
            }
        } catch (const vel::DataError& e) {
            vel::log::Error("Race", "race dialogs not loaded: {}", e.what());
        }
    }

    NetworkMagnager* manager = gameObject().GetComponent<NetworkMagnager>();
    if (!manager) manager = gameObject().AddComponent<NetworkMagnager>();
    // Runs once all files are in, and looks only at components on the dialog object itself. If two
    // dialogs carry the same component, the later one takes the reference.
    for (vel::GameObject* g : made_) {
        if (g->GetComponent<MessageFindOpponent>()) manager->messageFindBox = g;
        if (auto* view = g->GetComponent<RunEffectViewEnemy>()) {
            Modules::panelViewEnemy = g;
            manager->imageShowLive = view->imageCheck;
        }
        if (g->GetComponent<MessageResultOnline>()) Modules::resultOnlineBox = g;
        g->SetActive(false);
    }
    // A pose set earlier is kept; otherwise an inactive, empty object stands in.
    if (!Modules::parentResultOnline) {
        vel::GameObject* pose = vel::GameObject::Create("ResultOnline", &transform());
        pose->SetActive(false);
        Modules::parentResultOnline = pose;
    }
    if (!gameObject().GetComponent<RivalDisplay>()) gameObject().AddComponent<RivalDisplay>();
}

void RaceDialogs::Start() {
    NetworkMagnager* manager = gameObject().GetComponent<NetworkMagnager>();
    // The race camera rides on the main camera and draws the same view into the picture.
    if (manager && !manager->cameraRender) {
        if (vel::GameObject* main = vel::SceneManager::Find("Main Camera")) {
            vel::GameObject* raceCam = vel::GameObject::Create("RaceCamera", &main->transform());
            auto* cam = raceCam->AddComponent<vel::Camera>();
            // Copied once, so later changes to the main camera's settings are not followed.
            if (auto* mainCam = main->GetComponent<vel::Camera>()) {
                cam->fieldOfView = mainCam->fieldOfView;
                cam->clearColor = mainCam->clearColor;
                cam->cullingMask = mainCam->cullingMask;
            }
            cam->depth = -10.0f;
            cam->setEnabled(false);
            manager->UseCamera(cam);
        }
    }
    if (onlineButton.empty()) return;
    // A missing control and one that is not a Button both end up null here and are only logged.
    if (auto* button = dynamic_cast<vel::Button*>(vel::Ui::FindControl(onlineButton))) {
        // Captures nothing: the static handler is called at click time, so the listener holds no
        // pointer to this object or its controller.
        button->onClick.AddListener([] { NetworkMagnager::ButtonOnlineClick(); });
    } else {
        vel::log::Debug("Race", "no {} in this scene; quick match opens only when asked",
                        onlineButton);
    }
}

}  // namespace vel
