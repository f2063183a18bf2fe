// MessageRoom: the waiting room's view of the room and its three buttons.
#include "game/online/MessageRoom.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Shows the waiting room from the client's live state and passes its three buttons on to the race
// controller. CallStart activates and fills the box; from then on Update redraws it each frame, so
// a join, a departure or a change of host needs no event here. The buttons do not change the view
// themselves: NetworkMagnager acts on the room, and its ResetRoom closes the box through
// OnRoomGone.
MessageRoom::MessageRoom() {
    RegisterCall("CallStart", &MessageRoom::CallStart);
    RegisterCall("ButtonKick", &MessageRoom::ButtonKick);
    RegisterCall("ButtonStart", &MessageRoom::ButtonStart);
    RegisterCall("ButtonClose", &MessageRoom::ButtonClose);
}

void MessageRoom::Awake() {
    // The first instance to wake becomes Current(). A later one leaves it in place, and OnDestroy
    // clears the pointer only for the instance that holds it.
    if (!current_) current_ = this;
    if (butKick) butKick->onClick.AddListener([this] { ButtonKick(); });
    if (butStart) butStart->onClick.AddListener([this] { ButtonStart(); });
    if (butClose) butClose->onClick.AddListener([this] { ButtonClose(); });
}

void MessageRoom::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void MessageRoom::RemapReferences(const vel::CloneMap& map) {
    textTitleMessage = map.Map(textTitleMessage);
    nameCompetitor = map.Map(nameCompetitor);
    butKick = map.Map(butKick);
    butStart = map.Map(butStart);
    butClose = map.Map(butClose);
}

void MessageRoom::CallStart() {
    gameObject().SetActive(true);
    if (auto* a = gameObject().GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
    UpdateView();
}

void MessageRoom::Update() {
    UpdateView();
}

void MessageRoom::UpdateView() {
    NetworkMagnager* manager = NetworkMagnager::Current();
    // Outside a room the last texts and button states stay as they are.
    if (!manager || !manager->client().InRoom()) return;
    const vel::net::RaceClient& client = manager->client();
    const StringList& names = Modules::listNamePlayer;
    const bool two = client.RoomPlayerCount() >= 2;
    if (textTitleMessage) textTitleMessage->text = client.RoomName() + (two ? " (2/2)" : " (1/2)");
    const bool master = client.IsMaster();
    // The player count comes from the client but the names from remote calls, so a second player
    // can be counted before the name arrives; the placeholder covers that gap. The list has the
    // host first, so the host reads names[1] and the joiner names[0].
    if (nameCompetitor) {
        if (!two)
            nameCompetitor->text = AllLanguages::Get(AllLanguages::onlineCompetitor);
        else if (master)
            nameCompetitor->text =
                names.size() >= 2 ? names[1] : AllLanguages::Get(AllLanguages::onlineCompetitor);
        else
            nameCompetitor->text =
                names.empty() ? AllLanguages::Get(AllLanguages::onlineCompetitor) : names[0];
    }
    // Only the host removes or starts; the joiner waits for the host.
    if (butKick) butKick->interactable = two && master;
    if (butStart) butStart->interactable = two && master;
}

void MessageRoom::ButtonKick() {
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->KickPlayer();
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

void MessageRoom::ButtonStart() {
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->StartGame();
}

void MessageRoom::ButtonClose() {
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->CancelRoom();
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

void MessageRoom::OnRoomGone() {
    gameObject().SetActive(false);
}

}  // namespace vel
