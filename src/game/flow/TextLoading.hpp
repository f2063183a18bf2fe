// An animated "Loading..." label in the current language.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class Text;

class TextLoading : public vel::Behaviour<TextLoading> {
  public:
    vel::Text* textLoading = nullptr;
    std::string originText = "Loading";
    int numDots = 0;

    TextLoading();
    void Start() override { CallStart(); }
    void RemapReferences(const vel::CloneMap& map) override { textLoading = map.Map(textLoading); }
    // Restarts the dots from none; never runs two timers.
    void CallStart();
    void UpdateText();
};

}  // namespace vel
