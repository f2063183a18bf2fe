// SkisController: the catalog record a hoverboard model carries.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vd {

class SkisController : public vel::Behaviour<SkisController> {
  public:
    std::string idSkis = "001";
    float costSkis = 10000.0f;
    int noteSkis = 0;
};

}  // namespace vd
