// MessageRoom: the waiting room: the room's name and fill, the competitor, kick and start.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class Button;
class Text;

class MessageRoom : public vel::Behaviour<MessageRoom> {
  public:
    MessageRoom();

    vel::Text* textTitleMessage = nullptr;
    vel::Text* nameCompetitor = nullptr;
    vel::Button* butKick = nullptr;
    vel::Button* butStart = nullptr;
    vel::Button* butClose = nullptr;

    [[nodiscard]] static MessageRoom* Current() { return current_; }

    void CallStart();
    // Title, competitor and buttons from the room as it is now.
    void UpdateView();
    void ButtonKick();
    void ButtonStart();
    void ButtonClose();
    // The room was left or lost: the waiting room closes.
    void OnRoomGone();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

  private:
    static inline MessageRoom* current_ = nullptr;
};

}  // namespace vel
