// ButtonRoom: the row's click joins the named room.
#include "game/online/ButtonRoom.hpp"

#include "game/online/MessageNetwork.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"

namespace vel {

ButtonRoom::ButtonRoom() {
    RegisterCall("ClickButton", &ButtonRoom::ClickButton);
}

// Rows are copies of a live row, whose handlers the copy would share: wire afresh.
void ButtonRoom::Awake() {
    if (auto* b = gameObject().GetComponent<vel::Button>()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { ClickButton(); });
    }
}

void ButtonRoom::RemapReferences(const vel::CloneMap& map) {
    networkManagerBox = map.Map(networkManagerBox);
}

void ButtonRoom::ClickButton() {
    if (!networkManagerBox) return;
    if (auto* dialog = networkManagerBox->GetComponent<MessageNetwork>())
        dialog->ButtonJoinSelect(nameRoom);
}

}  // namespace vel
