// Toggle state and its check graphic.
#include "platform/ui/Toggle.hpp"

#include "platform/ui/Graphic.hpp"

namespace vel {

// Keeps an on/off state and its check graphic in step: a press flips the state if interaction is
// allowed, and a change updates the graphic before handlers run.
void Toggle::setIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    Refresh();
    if (notify) onValueChanged.Invoke(isOn_);
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    setIsOn(!isOn_);
    return true;
}

void Toggle::Refresh() {
    if (graphic) graphic->setEnabled(isOn_);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic = map.Map(graphic);
}

}  // namespace vel
