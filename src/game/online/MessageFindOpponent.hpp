// MessageFindOpponent: the quick-match dialog: joins or hosts a room of two, shows both
// avatars and counts down 3, 2, 1 before the race starts.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class Button;
class Image;
class Text;

class MessageFindOpponent : public vel::Behaviour<MessageFindOpponent> {
  public:
    MessageFindOpponent();

    vel::Image* myAvatar = nullptr;
    vel::Image* enemyAvatar = nullptr;
    vel::GameObject* iconLoading = nullptr;
    vel::Text* numLoading = nullptr;  // the countdown
    vel::Button* butClose = nullptr;
    bool randomRoom = false;  // a random join was asked for
    int countTime = 3;
    bool isClose = false;  // the player closed the dialog
    float timeCloseAnimation = 0.3f;
    // Said in the dialog instead of waiting for ever when no race can be found.
    vel::Text* textMessage = nullptr;
    std::string textNoService = "Online races are not available: no race service is set up.";
    std::string textUnreachable = "The race service cannot be reached. Try again later.";
    // Room checks (1 s apart) the connection may take before the service counts as down.
    int maxConnectChecks = 10;
    int connectChecks = 0;

    // Opens the match: connects, resets the dialog and checks the room once a second.
    void CallStart();
    // Joins a random room while in the lobby; with two players, starts the countdown.
    void CheckRooms();
    // A random join found no room: this device hosts one.
    void OnJoinRandomFailed();
    // Counts down once a second; at 0 the race starts.
    void RunCountTime();
    // Shows the own avatar and the opponent's (or the avatar icon).
    void RefreshAvatars();
    void ButtonCloseBox();
    // End of the close animation.
    void HideBox();

    // The message shown, empty while the search goes on.
    [[nodiscard]] std::string message() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    // Stops the search and says why in the dialog; the close button still works.
    void ShowProblem(const std::string& text);
    int openedFrame_ = -1;
};

}  // namespace vel
