// PageShowcase: the page camera and the layer of the page's models.
#include "game/flow/PageShowcase.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/RectTransform.hpp"

namespace vel {
namespace {

// Draws the 3-D models placed under a page with a camera that belongs to the page. OnEnable
// creates that camera the first time, copies the page's settings into it and shows it, and
// OnDisable only hides it, so it is reused at the next opening. TakeModels moves the page's models
// into the one layer the camera draws, and LateUpdate repeats this while the page is open.
constexpr float kPageCameraDepth = 50.0f;  // after the world's cameras

void SetLayerDeep(vel::GameObject& g, int layer) {
    g.setLayer(layer);
    for (const auto& child : g.children()) SetLayerDeep(*child, layer);
}

}  // namespace

int PageShowcase::ModelLayer() {
    // Worked out on the first call and then kept, a negative result included; callers must allow
    // for a negative number.
    static const int layer = [] {
        const int known = vel::Layers::NameToLayer("PageModel");
        return known >= 0 ? known : vel::Layers::Define("PageModel");
    }();
    return layer;
}

void PageShowcase::OnEnable() {
    if (!camera_) {
        vel::GameObject* g = vel::GameObject::Create("PageCamera", &transform());
        camera_ = g->AddComponent<vel::Camera>();
    }
    camera_->clearColor = clearColor;
    camera_->clearMode = vel::ClearMode::Color;
    camera_->fieldOfView = fieldOfView;
    camera_->depth = kPageCameraDepth;
    // One bit per layer: layer 9 gives the mask 0x200. Without a layer the mask is 0 and the
    // camera draws no objects.
    camera_->cullingMask = ModelLayer() >= 0 ? (1u << ModelLayer()) : 0u;
    camera_->transform().setPosition(cameraPosition);
    camera_->transform().setEulerAngles(cameraAngles);
    camera_->gameObject().SetActive(true);
    TakeModels();
}

void PageShowcase::OnDisable() {
    if (camera_) camera_->gameObject().SetActive(false);
}

void PageShowcase::LateUpdate() {
    // The page places its character copy when it opens; it is drawn by the page camera.
    TakeModels();
    // The pose follows the fields while the page is open; colour and field of view are read only
    // in OnEnable.
    if (camera_) {
        camera_->transform().setPosition(cameraPosition);
        camera_->transform().setEulerAngles(cameraAngles);
    }
}

void PageShowcase::TakeModels() {
    const int layer = ModelLayer();
    if (layer < 0) return;
    for (const auto& child : gameObject().children()) {
        // Children with a RectTransform are widgets and keep their layer; the camera's own object
        // is a child too and is skipped.
        if (child->GetComponent<vel::RectTransform>() ||
            (camera_ && child.get() == &camera_->gameObject()))
            continue;
        // The subtree is walked only when its top object is in another layer, which keeps the
        // repeated pass short.
        if (child->layer() != layer) SetLayerDeep(*child, layer);
    }
}

void RegisterPageShowcase() {
    vel::ComponentTypes::Register<PageShowcase>(
        "PageShowcase", [](PageShowcase& c, const vel::FieldReader& r) {
            c.clearColor = r.Color("clearColor", c.clearColor);
            c.cameraPosition = r.Vec3("cameraPosition", c.cameraPosition);
            c.cameraAngles = r.Vec3("cameraAngles", c.cameraAngles);
            c.fieldOfView = r.Float("fov", c.fieldOfView);
        });
}

}  // namespace vel
