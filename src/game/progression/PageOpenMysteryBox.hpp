// PageOpenMysteryBox: the mystery-box page — one box at a time: a tap opens it, the
// reward shows with its title and note, the next tap sets up the next box or leaves.
//
// The box, its glow and the burst stand in the page's studio (a camera of the page far
// below the track); the reward tile and the texts are on the page's canvas.
#pragma once

#include "platform/core/Component.hpp"

#include <vector>

namespace vel {

class GameObject;
class Text;

class PageOpenMysteryBox : public vel::Behaviour<PageOpenMysteryBox> {
  public:
    std::vector<vel::GameObject*> listItemBonus;  // reward tile templates by kind (0..4)
    vel::GameObject* containItemBonus = nullptr;  // where the tile shows ("TriOpen")
    vel::GameObject* mysteryBox = nullptr;        // box template ("TriOpen" opens it)
    vel::GameObject* effectExplosion = nullptr;   // optional burst template
    vel::GameObject* effectAura = nullptr;        // glow template ("TriOpen")
    vel::Text* textKey = nullptr;
    vel::Text* textCoin = nullptr;
    vel::Text* textBox = nullptr;
    vel::Text* textStatus = nullptr;
    vel::Text* textTitleItem = nullptr;
    vel::Text* textNoteItem = nullptr;
    float timeCreateItem = 0.5f;
    bool openDone = false;
    bool allowTap = true;
    vel::GameObject* mysteryBoxUse = nullptr;
    vel::GameObject* effectAuraUse = nullptr;
    vel::GameObject* itemBonus = nullptr;

    PageOpenMysteryBox();
    PageOpenMysteryBox(const PageOpenMysteryBox& other);
    void Update() override;

    void CallStart();
    void TapScene();
    void CreateItemBonus();
    void AllowClickTap();

  private:
    long openedFrame_ = -1;
};

}  // namespace vel
