// ItemBonusInformation: a reward tile of the mystery-box page — which title and note it
// shows and the range of the amount it grants.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class ItemBonusInformation : public vel::Behaviour<ItemBonusInformation> {
  public:
    int codeItem = 0;                 // kept for the catalog; the box page does not read it
    int indexInfo = 0;                // index of the tile's title and note texts
    glm::vec2 valueItem{1.0f, 1.0f};  // the amount drawn lies in [x, y]
};

}  // namespace vel
