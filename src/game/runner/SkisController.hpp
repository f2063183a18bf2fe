// SkisController: the catalog record a hoverboard model carries.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class SkisController : public vel::Behaviour<SkisController> {
  public:
    std::string idSkis = "001";
    float costSkis = 10000.0f;
    int noteSkis = 0;
    SpritePtr iconSale;  // the picture on the board's card in the characters page, or none
};

}  // namespace vel
