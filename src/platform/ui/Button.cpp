// Button clicks.
#include "platform/ui/Button.hpp"

namespace vel {

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace vel
