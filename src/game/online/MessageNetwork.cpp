// MessageNetwork: names, the room list refresh, room requests, quick messages, ranking.
#include "game/online/MessageNetwork.hpp"

#include "game/online/ButtonRoom.hpp"
#include "game/online/MessageRoom.hpp"
#include "game/online/MultiplayerRanking.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vel {
namespace {

// Runs the room dialog and its ranking panel. Opening it connects to the service and starts a
// repeating refresh that rebuilds the room rows from the client's list by cloning a template child
// named "Item"; the ranking rows are built the same way when their data arrives by callback.
// Create and join requests first validate and save the typed names, then go to the network
// manager, and a refusal is shown as a short message. Timers are addressed by name, so each one
// can be cancelled and restarted on its own.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Removes inner spaces as well, but no other whitespace: after trimming, " Ann Lee " becomes
// "AnnLee".
std::string RemoveSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// The image sits on the input field's own object; null when the field or the image is missing,
// which callers check.
vel::Image* Background(vel::InputField* input) {
    return input ? input->gameObject().GetComponent<vel::Image>() : nullptr;
}

// A row without that child, or a child without a Text, is left as it is, so a template may omit
// columns.
void SetText(vel::GameObject* row, const char* child, const std::string& text) {
    if (vel::GameObject* g = row->FindChild(child))
        if (auto* t = g->GetComponent<vel::Text>()) t->text = text;
}

}  // namespace

MessageNetwork::MessageNetwork() {
    RegisterCall("CallStart", &MessageNetwork::CallStart);
    RegisterCall("UpdateRooms", &MessageNetwork::UpdateRooms);
    RegisterCall("ButtonCreateRoom", &MessageNetwork::ButtonCreateRoom);
    RegisterCall("ButtonJoinRandom", &MessageNetwork::ButtonJoinRandom);
    RegisterCall("HideQuickMessage", &MessageNetwork::HideQuickMessage);
    RegisterCall("ButtonCloseBox", &MessageNetwork::ButtonCloseBox);
    RegisterCall("ButtonNetwork", &MessageNetwork::ButtonNetwork);
    RegisterCall("ButtonRanking", &MessageNetwork::ButtonRanking);
    RegisterCall("HideBox", &MessageNetwork::HideBox);
    RegisterCall("ResetColorPlay", &MessageNetwork::ResetColorPlay);
    RegisterCall("ResetColorRoom", &MessageNetwork::ResetColorRoom);
}

void MessageNetwork::Awake() {
    // The first instance to wake is the one Current returns; a later one does not replace it.
    if (!current_) current_ = this;
    if (butCreateRoom) butCreateRoom->onClick.AddListener([this] { ButtonCreateRoom(); });
    if (butJoinRandom) butJoinRandom->onClick.AddListener([this] { ButtonJoinRandom(); });
    if (butClose) butClose->onClick.AddListener([this] { ButtonCloseBox(); });
    if (butNetwork) butNetwork->onClick.AddListener([this] { ButtonNetwork(); });
    if (butRanking) butRanking->onClick.AddListener([this] { ButtonRanking(); });
    // The ranking delivers its rows through this callback, so ButtonRanking only has to start the
    // load.
    if (ranking)
        ranking->onRanking = [this](const std::vector<RankingRow>& rows) { ShowRanking(rows); };
}

void MessageNetwork::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void MessageNetwork::OnDisable() {
    // A hidden dialog stops refreshing its rooms, and the other pending timers go with it.
    CancelInvoke();
}

// Covers each pointer member of the dialog; one added to the class must be added here as well.
void MessageNetwork::RemapReferences(const vel::CloneMap& map) {
    inputNamePlay = map.Map(inputNamePlay);
    inputNameRoom = map.Map(inputNameRoom);
    contentListRoom = map.Map(contentListRoom);
    contentFullA = map.Map(contentFullA);
    loadingTextA = map.Map(loadingTextA);
    quickMessageBox = map.Map(quickMessageBox);
    textContentMessage = map.Map(textContentMessage);
    panelNetwork = map.Map(panelNetwork);
    panelRanking = map.Map(panelRanking);
    roomBox = map.Map(roomBox);
    ranking = map.Map(ranking);
    contentRanking = map.Map(contentRanking);
    loadingRanking = map.Map(loadingRanking);
    butCreateRoom = map.Map(butCreateRoom);
    butJoinRandom = map.Map(butJoinRandom);
    butClose = map.Map(butClose);
    butNetwork = map.Map(butNetwork);
    butRanking = map.Map(butRanking);
}

void MessageNetwork::CallStart() {
    gameObject().SetActive(true);
    // Clears the refresh timer of an earlier opening, so that reopening does not leave two
    // running, and a pending HideBox that would close the dialog again.
    CancelInvoke();
    if (auto* a = gameObject().GetComponent<vel::Animator>()) a->SetTrigger("TriOpen");
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->ConnectService();
    if (inputNamePlay) inputNamePlay->setText(Modules::namePlayOnline, false);
    if (inputNameRoom) inputNameRoom->setText(Modules::nameRoomOnline, false);
    // Remembered so that ResetColorPlay and ResetColorRoom can put the normal colours back after
    // an error flash.
    if (vel::Image* bg = Background(inputNamePlay)) colorPlay_ = bg->color;
    if (vel::Image* bg = Background(inputNameRoom)) colorRoom_ = bg->color;
    // Puts the dialog back in its loading state until UpdateRooms first finds a connection.
    loadedRooms_ = false;
    if (loadingTextA) loadingTextA->SetActive(true);
    if (contentFullA) contentFullA->SetActive(false);
    if (quickMessageBox) quickMessageBox->SetActive(false);
    // The first refresh runs at once; the timer then repeats it every timeRefresh seconds, 3 by
    // default.
    UpdateRooms();
    InvokeRepeating("UpdateRooms", timeRefresh, timeRefresh);
}

int MessageNetwork::RoomRowCount() const {
    if (!contentListRoom) return 0;
    int n = 0;
    for (const auto& child : contentListRoom->children())
        if (child->name() != "Item" && !child->destroying()) ++n;
    return n;
}

void MessageNetwork::UpdateRooms() {
    NetworkMagnager* manager = NetworkMagnager::Current();
    // Returning here leaves the loading text up; the repeating timer tries again on its next tick.
    if (!manager || !manager->client().IsConnected()) return;
    vel::net::RaceClient& client = manager->client();
    if (!loadedRooms_) {
        loadedRooms_ = true;
        if (loadingTextA) loadingTextA->SetActive(false);
        if (contentFullA) contentFullA->SetActive(true);
    }
    // Inside a room the list is left as it stands, since it offers nothing to join from there.
    if (client.InRoom() || !contentListRoom) return;
    vel::GameObject* item = contentListRoom->FindChild("Item");
    // Collected first and destroyed in a second loop, because destroying a child while walking
    // children() would disturb the iteration.
    std::vector<vel::GameObject*> old;
    for (const auto& child : contentListRoom->children())
        if (child.get() != item) old.push_back(child.get());
    for (vel::GameObject* g : old) vel::DestroyImmediate(g);
    if (!item) return;
    const auto& rooms = client.Rooms();
    // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
    // count. With 14 rooms and a limit of 10, ten rows are built.
    const size_t count = std::min(rooms.size(), static_cast<size_t>(std::max(maxRoomsShown, 0)));
    // The template is active only while it is being copied, so the rows are cloned from an active
    // object and the template itself stays out of sight.
    item->SetActive(true);
    for (size_t i = 0; i < count; ++i) {
        vel::GameObject* row = vel::Instantiate(*item, &contentListRoom->transform());
        row->setName("Room" + std::to_string(i));
        SetText(row, "Member",
                std::to_string(rooms[i].players) + "/" + std::to_string(rooms[i].maxPlayers));
        SetText(row, "Name", rooms[i].name);
        // Tells the row's button which room it stands for and which dialog it belongs to.
        if (auto* b = row->GetComponent<ButtonRoom>()) {
            b->nameRoom = rooms[i].name;
            b->networkManagerBox = &gameObject();
        }
    }
    item->SetActive(false);
}

// Without an input field the stored name is checked instead. Only a name that passes is written to
// Modules and saved, so a failed check keeps the old one.
bool MessageNetwork::CheckAndSavePlay() {
    const std::string name =
        RemoveSpaces(Trim(inputNamePlay ? inputNamePlay->text() : Modules::namePlayOnline));
    if (name.empty()) {
        if (vel::Image* bg = Background(inputNamePlay)) bg->color = colorError;
        // Pressing again while the field is red restarts the full second instead of letting the
        // first timer end it early.
        CancelInvoke("ResetColorPlay");
        Invoke("ResetColorPlay", 1.0f);
        return false;
    }
    Modules::namePlayOnline = name;
    Modules::SaveNetworkNamePlay();
    return true;
}

bool MessageNetwork::CheckAndSaveRoom() {
    // Only the ends are trimmed: " My Room " is saved as "My Room", unlike the player name, which
    // loses its inner spaces.
    const std::string name = Trim(inputNameRoom ? inputNameRoom->text() : Modules::nameRoomOnline);
    if (name.empty()) {
        if (vel::Image* bg = Background(inputNameRoom)) bg->color = colorError;
        CancelInvoke("ResetColorRoom");
        Invoke("ResetColorRoom", 1.0f);
        return false;
    }
    Modules::nameRoomOnline = name;
    Modules::SaveNetworkNameRoom();
    return true;
}

void MessageNetwork::ResetColorPlay() {
    if (vel::Image* bg = Background(inputNamePlay)) bg->color = colorPlay_;
}
void MessageNetwork::ResetColorRoom() {
    if (vel::Image* bg = Background(inputNameRoom)) bg->color = colorRoom_;
}

void MessageNetwork::ButtonCreateRoom() {
    // Both checks run before either result is tested, so two empty fields flash on the same press.
    const bool play = CheckAndSavePlay();
    const bool room = CheckAndSaveRoom();
    if (!play || !room) return;
    NetworkMagnager* manager = NetworkMagnager::Current();
    if (!manager || !manager->RequestCreateRoom(Modules::nameRoomOnline, false))
        ShowQuickMessage("Room name already exists, please enter another name!", 1.0f);
}

void MessageNetwork::ButtonJoinRandom() {
    // A random join needs no room name, so the room field is neither checked nor saved.
    if (!CheckAndSavePlay()) return;
    NetworkMagnager* manager = NetworkMagnager::Current();
    if (!manager || !manager->RequestJoinRandom(false))
        ShowQuickMessage("No room is found at this time, please create a new room!", 1.0f);
}

// The room comes from the argument, not from the input field, so only the player name has to pass.
void MessageNetwork::ButtonJoinSelect(const std::string& name) {
    if (!CheckAndSavePlay()) return;
    NetworkMagnager* manager = NetworkMagnager::Current();
    if (!manager || !manager->RequestJoinRoom(name))
        ShowQuickMessage("The race was started in this room, please choose another room!", 1.0f);
}

void MessageNetwork::ShowQuickMessage(const std::string& text, float time) {
    // An older hide timer would cut the new message short: with 1 s each, a second message at 0.6
    // s stays until 1.6 s instead of vanishing at 1.0 s.
    CancelInvoke("HideQuickMessage");
    if (textContentMessage) textContentMessage->text = text;
    if (quickMessageBox) quickMessageBox->SetActive(true);
    Invoke("HideQuickMessage", time);
}

void MessageNetwork::HideQuickMessage() {
    if (quickMessageBox) quickMessageBox->SetActive(false);
}

void MessageNetwork::ButtonCloseBox() {
    // The rows stay unchanged while the close animation plays.
    CancelInvoke("UpdateRooms");
    CancelInvoke("HideQuickMessage");
    HideQuickMessage();
    if (auto* a = gameObject().GetComponent<vel::Animator>()) a->SetTrigger("TriClose");
    // Hiding waits for timeCloseAnimation seconds, since deactivating the object at once would cut
    // the animation off.
    Invoke("HideBox", timeCloseAnimation);
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

void MessageNetwork::HideBox() {
    gameObject().SetActive(false);
}

void MessageNetwork::ButtonNetwork() {
    if (panelNetwork) panelNetwork->SetActive(true);
    if (panelRanking) panelRanking->SetActive(false);
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

void MessageNetwork::ButtonRanking() {
    if (panelNetwork) panelNetwork->SetActive(false);
    if (panelRanking) panelRanking->SetActive(true);
    // The loading state is set before the load starts, so a callback that came back at once would
    // not have its result hidden again. ShowRanking reverses both switches.
    if (contentRanking) contentRanking->SetActive(false);
    if (loadingRanking) loadingRanking->SetActive(true);
    if (ranking) ranking->StartLoadRanking();
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

// Replaces the whole list on each call. An empty result removes the old rows and still ends the
// loading state.
void MessageNetwork::ShowRanking(const std::vector<RankingRow>& rows) {
    if (!contentRanking) return;
    vel::GameObject* item = contentRanking->FindChild("Item");
    // As in UpdateRooms, the old rows are gathered before they are destroyed, and the template is
    // spared.
    std::vector<vel::GameObject*> old;
    for (const auto& child : contentRanking->children())
        if (child.get() != item) old.push_back(child.get());
    for (vel::GameObject* g : old) vel::DestroyImmediate(g);
    if (!item) return;
    item->SetActive(true);
    for (const RankingRow& r : rows) {
        vel::GameObject* row = vel::Instantiate(*item, &contentRanking->transform());
        row->setName("Rank" + std::to_string(r.index));
        SetText(row, "Name", r.name);
        SetText(row, "Score", r.score);
        SetText(row, "Win", r.win);  // races won: what the list is ordered by
        SetText(row, "Index", std::to_string(r.index));
        // Stripes the list: rows with an odd line number get the line colour, while even ones, 0
        // included, keep the template's.
        if (r.line % 2 == 1)
            if (auto* bg = row->GetComponent<vel::Image>()) bg->color = Modules::colorListLine;
        // Each row gets the placeholder icon, as no picture is taken from the ranking data here.
        if (vel::GameObject* a = row->FindChild("Avatar"))
            if (auto* img = a->GetComponent<vel::Image>()) img->sprite = Modules::iconAvatarNull;
    }
    item->SetActive(false);
    if (loadingRanking) loadingRanking->SetActive(false);
    contentRanking->SetActive(true);
}

void MessageNetwork::OnRoomEntered() {
    // A room entered while this dialog is not on screen does not open the waiting room.
    if (!gameObject().activeInHierarchy() || !roomBox) return;
    if (auto* room = roomBox->GetComponent<MessageRoom>()) room->CallStart();
}

}  // namespace vel
