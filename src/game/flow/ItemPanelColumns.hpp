// ItemPanelColumns: lays the power-up timer panels out on the play screen. The panels
// number their slots (even: left column, odd: right column, two to a row); this holder
// component turns a slot into a place on the canvas, so the columns sit inside the
// screen whatever units the slot positions were written in.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class ItemPanelColumns : public vel::Behaviour<ItemPanelColumns> {
  public:
    // Canvas x of the left and right column, relative to the holder.
    glm::vec2 columnX{-120.0f, 120.0f};
    // Canvas units from one row to the next, upwards.
    float rowStep = 70.0f;

    void LateUpdate() override;
    // Places every panel under the holder now.
    void PlaceAll();
};

// Scene-file reader: "columnX": [left, right], "rowStep".
void RegisterItemPanelColumns();

}  // namespace vel
