// ItemPanelColumns: a slot number to a column and row on the canvas.
#include "game/flow/ItemPanelColumns.hpp"

#include "game/runner/PanelShowUseItem.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/ui/RectTransform.hpp"

namespace vel {

void ItemPanelColumns::LateUpdate() {
    // Runs after the frame's Update calls, so a slot number changed there is placed in the same
    // frame.
    PlaceAll();
}

void ItemPanelColumns::PlaceAll() {
    for (const auto& child : gameObject().children()) {
        auto* panel = child->GetComponent<PanelShowUseItem>();
        auto* rt = child->GetComponent<vel::RectTransform>();
        if (!panel || !rt || child->destroying()) continue;
        const int slot = panel->numberSlot;
        // With the defaults, slot 5 is odd, so x is 120; 5 / 2 cuts to row 2, which gives y = 140.
        rt->anchoredPosition = {slot % 2 == 0 ? columnX.x : columnX.y,
                                static_cast<float>(slot / 2) * rowStep};
        // The slot's own position is taken over by the anchored one.
        glm::vec3 local = child->transform().localPosition();
        // Depth is kept, and nothing is written once x and y are already 0.
        if (local.x != 0.0f || local.y != 0.0f)
            child->transform().setLocalPosition({0.0f, 0.0f, local.z});
    }
}

void RegisterItemPanelColumns() {
    vel::ComponentTypes::Register<ItemPanelColumns>(
        "ItemPanelColumns", [](ItemPanelColumns& c, const vel::FieldReader& r) {
            c.columnX = r.Vec2("columnX", c.columnX);
            c.rowStep = r.Float("rowStep", c.rowStep);
            // Zero would put all rows on one line, and a negative step would stack them downwards.
            if (c.rowStep <= 0.0f) r.Fail("rowStep", "expected a positive row step");
        });
}

}  // namespace vel
