// ButtonCall: a button of a page or dialog that runs one named operation of its owner.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class ButtonCall : public vel::Behaviour<ButtonCall> {
  public:
    vel::GameObject* target = nullptr;  // the page or dialog; the own object when empty
    std::string call;                   // an operation the target registered by name

    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;
};

}  // namespace vel
