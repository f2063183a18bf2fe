// MessageFindOpponent: room check, random join or hosting, countdown and close.
#include "game/online/MessageFindOpponent.hpp"

#include "game/online/NetworkMagnager.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Drives a quick match as a chain of named timers. CallStart resets the dialog and starts
// CheckRooms, which takes one step per tick: wait for the connection, ask for a random room, then
// wait for a second player. When the room is full, that timer gives way to RunCountTime, which
// starts the race at zero. A failed random join comes back through OnJoinRandomFailed and turns
// this device into the host, while the checks go on. Closing or disabling the dialog cancels the
// timers.
MessageFindOpponent::MessageFindOpponent() {
    RegisterCall("CallStart", &MessageFindOpponent::CallStart);
    RegisterCall("CheckRooms", &MessageFindOpponent::CheckRooms);
    RegisterCall("RunCountTime", &MessageFindOpponent::RunCountTime);
    RegisterCall("ButtonCloseBox", &MessageFindOpponent::ButtonCloseBox);
    RegisterCall("HideBox", &MessageFindOpponent::HideBox);
}

void MessageFindOpponent::Awake() {
    if (butClose) butClose->onClick.AddListener([this] { ButtonCloseBox(); });
}

// Each pointer to another object or component is passed through the map; a newly added pointer
// member needs its line here too.
void MessageFindOpponent::RemapReferences(const vel::CloneMap& map) {
    myAvatar = map.Map(myAvatar);
    enemyAvatar = map.Map(enemyAvatar);
    iconLoading = map.Map(iconLoading);
    numLoading = map.Map(numLoading);
    butClose = map.Map(butClose);
    textMessage = map.Map(textMessage);
}

// Timers stop with the dialog: a hidden dialog never starts a race.
void MessageFindOpponent::OnDisable() {
    CancelInvoke();
}

void MessageFindOpponent::CallStart() {
    // Drops timers left from an earlier opening, such as a pending HideBox that would hide the
    // dialog just reopened.
    CancelInvoke();
    openedFrame_ = vel::Time::frameCount();
    NetworkMagnager* manager = NetworkMagnager::Current();
    const bool connecting = manager && manager->ConnectService();
    // Cleared before the refresh, so that the previous opponent's picture is not shown while
    // searching.
    Modules::fbEnemyAvatar = nullptr;
    RefreshAvatars();
    if (iconLoading) iconLoading->SetActive(true);
    if (numLoading) numLoading->gameObject().SetActive(false);
    if (textMessage) {
        textMessage->text.clear();
        textMessage->gameObject().SetActive(false);
    }
    isClose = false;
    randomRoom = false;
    countTime = 3;
    connectChecks = 0;
    // Checked only after the reset above, which would otherwise hide the message again.
    if (!connecting) {
        ShowProblem(textNoService);
        return;
    }
    CheckRooms();
    InvokeRepeating("CheckRooms", 1.0f, 1.0f);
}

void MessageFindOpponent::ShowProblem(const std::string& text) {
    // Only the room checks stop here; a HideBox already scheduled by the close button still runs.
    CancelInvoke("CheckRooms");
    if (iconLoading) iconLoading->SetActive(false);
    if (textMessage) {
        textMessage->text = text;
        textMessage->gameObject().SetActive(true);
    }
    vel::log::Info("Race", "quick match stopped: {}", text);
}

std::string MessageFindOpponent::message() const {
    return textMessage && textMessage->gameObject().activeSelf() ? textMessage->text
                                                                 : std::string();
}

void MessageFindOpponent::Update() {
    // The device back key closes the dialog like its close button (not on the frame
    // that opened it, whose key press is still being read).
    if (!isClose && vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount())
        ButtonCloseBox();
}

void MessageFindOpponent::RefreshAvatars() {
    auto show = [](vel::Image* image, const TexturePtr& avatar) {
        if (!image) return;
        image->sprite = avatar ? vel::Sprite::FromTexture(avatar) : Modules::iconAvatarNull;
    };
    show(myAvatar, Modules::fbMyAvatar);
    show(enemyAvatar, Modules::fbEnemyAvatar);
}

// Each call does at most one thing and returns, so the next tick sees the client's new state.
void MessageFindOpponent::CheckRooms() {
    NetworkMagnager* manager = NetworkMagnager::Current();
    if (!manager) return;
    vel::net::RaceClient& client = manager->client();
    // A connection that failed, dropped, or never comes up ends the search.
    if (!client.IsConnected()) {
        // A connection no longer in progress fails at once. One still in progress is counted: with
        // a limit of 10 the eleventh check gives up, about 10 s after opening, as the first check
        // runs immediately.
        if (!client.IsConnecting() || ++connectChecks > maxConnectChecks)
            ShowProblem(textUnreachable);
        return;
    }
    if (!client.InRoom() && client.InLobby() && !randomRoom) {
        // A request that cannot go out now is tried again on the next check.
        randomRoom = manager->RequestJoinRandom(true);
        return;
    }
    // A host alone in the room has a count of 1, so nothing happens until the opponent arrives.
    if (client.InRoom() && client.RoomPlayerCount() == 2) {
        manager->SyncAvatar();
        if (iconLoading) iconLoading->SetActive(false);
        if (numLoading) {
            numLoading->gameObject().SetActive(true);
            numLoading->text = std::to_string(countTime);
        }
        // Without this the next check would find the full room again and start a second countdown.
        CancelInvoke("CheckRooms");
        InvokeRepeating("RunCountTime", 1.0f, 1.0f);
    }
}

void MessageFindOpponent::OnJoinRandomFailed() {
    // The answer can arrive after the player has left the dialog; no room is opened then.
    if (isClose || !gameObject().activeInHierarchy()) return;
    NetworkMagnager* manager = NetworkMagnager::Current();
    if (manager && !manager->RequestCreateRoom(std::string(), true))
        vel::log::Info("Race", "quick match: room not requested");
}

void MessageFindOpponent::RunCountTime() {
    // From 3, the ticks show 2, 1 and 0, so the race starts three seconds after the room was found
    // full.
    --countTime;
    if (numLoading) numLoading->text = std::to_string(countTime);
    if (countTime > 0) return;
    CancelInvoke();
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->StartGame();
}

void MessageFindOpponent::ButtonCloseBox() {
    // Comes before the Invoke of HideBox below, which it would otherwise cancel too.
    CancelInvoke();
    if (auto* a = gameObject().GetComponent<vel::Animator>()) a->SetTrigger("TriClose");
    Invoke("HideBox", timeCloseAnimation);
    if (NetworkMagnager* manager = NetworkMagnager::Current()) manager->CancelRoom();
    Modules::PlayAudioClipFree(Modules::audioButton, false);
    // Keeps the back key from closing twice during the animation and stops a late join failure
    // from hosting a room.
    isClose = true;
}

void MessageFindOpponent::HideBox() {
    gameObject().SetActive(false);
}

}  // namespace vel
