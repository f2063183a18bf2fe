// UpdateCountTime: 3, 2, 1, then the run goes on.
#include "game/flow/UpdateCountTime.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Text.hpp"

#include <string>

namespace vel {

// Each UpdateValueCount call takes one off the number and shows it; the call that reaches zero
// also restores normal time, hides the dialog and destroys this object. Registering the name lets
// the step be called by that name.
UpdateCountTime::UpdateCountTime() {
    RegisterCall("UpdateValueCount", &UpdateCountTime::UpdateValueCount);
}

void UpdateCountTime::RemapReferences(const vel::CloneMap& map) {
    parentMe = map.Map(parentMe);
    myText = map.Map(myText);
}

void UpdateCountTime::Start() {
    ShowValue();
}

void UpdateCountTime::ShowValue() {
    if (!myText) myText = gameObject().GetComponent<vel::Text>();
    if (myText) myText->text = std::to_string(timeBegin);
}

void UpdateCountTime::UpdateValueCount() {
    if (timeBegin <= 0) return;  // already done; the object goes at the frame's end
    timeBegin -= 1;
    ShowValue();
    // Starting from 3, the calls show 2, 1 and 0, and the third one goes on to the lines below.
    if (timeBegin > 0) return;
    vel::Time::setTimeScale(1.0f);
    if (parentMe) parentMe->SetActive(false);
    vel::Destroy(&gameObject());
}

}  // namespace vel
