// UpdateCountTime: the animated number of the resume countdown; its animation calls
// UpdateValueCount once per number, on real time while the game stands still.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class Text;

class UpdateCountTime : public vel::Behaviour<UpdateCountTime> {
  public:
    vel::GameObject* parentMe = nullptr;  // the countdown dialog, hidden at the end
    int timeBegin = 3;
    vel::Text* myText = nullptr;  // the own object's text when left empty

    UpdateCountTime();
    UpdateCountTime(const UpdateCountTime& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;
    void Start() override;

    void ShowValue();
    void UpdateValueCount();
};

}  // namespace vel
