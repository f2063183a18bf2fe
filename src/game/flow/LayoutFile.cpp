/*
 * Loads a layout file as templates, puts a copy of its single root on a new canvas with the given
 * sorting order, and hands that copy back. A file that cannot be loaded and one without exactly
 * one root end alike, in a logged error and a null result.
 */
#include "game/flow/LayoutFile.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Canvas.hpp"

namespace vel {

vel::GameObject* LoadLayoutOnCanvas(vel::GameObject& parent, const std::string& canvasName,
                                    const std::string& file, int sortingOrder, const char* area,
                                    const char* what) {
    vel::GameObject* canvasObj = vel::GameObject::Create(canvasName, &parent.transform());
    canvasObj->setLayer(parent.layer());
    canvasObj->AddComponent<vel::Canvas>()->sortingOrder = sortingOrder;
    try {
        auto templates = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
        if (templates.size() != 1) throw vel::DataError(file + ": expected exactly one root");
        // The templates die with this block, so the scene gets a copy, which then takes the name
        // of the file's root.
        vel::GameObject* root = vel::Instantiate(*templates.front(), &canvasObj->transform());
        root->setName(templates.front()->name());
        return root;
    } catch (const vel::DataError& e) {
        vel::log::Error(area, "{} not loaded: {}", what, e.what());
        return nullptr;
    }
}

}  // namespace vel
