// ButtonCall: click → the owner's operation.
#include "game/flow/ButtonCall.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Button.hpp"

namespace vel {

// A click on the Button beside this component sends `call` to `target`, or to the own object when
// `target` is null. Both are read at click time; RemapReferences redirects `target` through the
// clone map.
void ButtonCall::Awake() {
    auto* button = gameObject().GetComponent<vel::Button>();
    if (!button) {
        vel::log::Warn("Flow", "{}: no button for {}", gameObject().name(), call);
        return;
    }
    button->onClick.AddListener([this] {
        vel::GameObject* g = target ? target : &gameObject();
        g->SendMessage(call);
    });
}

void ButtonCall::RemapReferences(const vel::CloneMap& map) {
    target = map.Map(target);
}

}  // namespace vel
