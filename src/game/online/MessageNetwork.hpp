// MessageNetwork: the room dialog: player and room names, the list of open rooms, create,
// join by name or at random; and its ranking half (the multiplayer ranking).
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <string>

namespace vel {

class Button;
class InputField;
class Text;

class MultiplayerRanking;
struct RankingRow;

class MessageNetwork : public vel::Behaviour<MessageNetwork> {
  public:
    MessageNetwork();

    vel::InputField* inputNamePlay = nullptr;
    vel::InputField* inputNameRoom = nullptr;
    vel::GameObject* contentListRoom = nullptr;  // holds the "Item" template row
    vel::GameObject* contentFullA = nullptr;
    vel::GameObject* loadingTextA = nullptr;
    vel::GameObject* quickMessageBox = nullptr;
    vel::Text* textContentMessage = nullptr;
    vel::GameObject* panelNetwork = nullptr;
    vel::GameObject* panelRanking = nullptr;
    vel::GameObject* roomBox = nullptr;  // the waiting room (MessageRoom)
    // Ranking half.
    MultiplayerRanking* ranking = nullptr;
    vel::GameObject* contentRanking = nullptr;  // holds the "Item" template row
    vel::GameObject* loadingRanking = nullptr;
    // Buttons wired by name of their operation.
    vel::Button* butCreateRoom = nullptr;
    vel::Button* butJoinRandom = nullptr;
    vel::Button* butClose = nullptr;
    vel::Button* butNetwork = nullptr;
    vel::Button* butRanking = nullptr;
    float timeRefresh = 3.0f;
    int maxRoomsShown = 10;
    glm::vec4 colorError{1.0f, 0.25f, 0.25f, 1.0f};
    float timeCloseAnimation = 0.3f;

    [[nodiscard]] static MessageNetwork* Current() { return current_; }

    void CallStart();
    void UpdateRooms();
    // The trimmed name must not be empty; a valid one is saved, an empty one flashes red.
    bool CheckAndSavePlay();
    bool CheckAndSaveRoom();
    void ButtonCreateRoom();
    void ButtonJoinRandom();
    void ButtonJoinSelect(const std::string& name);
    void ShowQuickMessage(const std::string& text, float time);
    void HideQuickMessage();
    void ButtonCloseBox();
    void ButtonNetwork();
    void ButtonRanking();
    // This device entered a room from this dialog: the waiting room opens.
    void OnRoomEntered();
    void HideBox();
    void ResetColorPlay();
    void ResetColorRoom();
    // Number of room rows on show (the template row not counted).
    [[nodiscard]] int RoomRowCount() const;

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    void ShowRanking(const std::vector<RankingRow>& rows);
    bool loadedRooms_ = false;
    glm::vec4 colorPlay_{1.0f}, colorRoom_{1.0f};
    static inline MessageNetwork* current_ = nullptr;
};

}  // namespace vel
