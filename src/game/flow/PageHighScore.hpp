// PageHighScore: the new-high-score page after a run that beat the best score.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

#include <string>

namespace vel {

class Text;

class PageHighScore : public vel::Behaviour<PageHighScore> {
  public:
    vel::Text* textHighScore = nullptr;  // counts up (EffectUpScore)
    glm::vec3 pointBeginHero{0.0f, 0.0f, 8.0f};
    glm::vec3 pointShowHero{0.0f, 0.0f, 4.0f};
    glm::vec3 angleBeginHero{0.0f, 180.0f, 0.0f};
    float speedMove = 4.0f;  // units per second
    vel::GameObject* myHero = nullptr;
    vel::Text* textTitleHighScore = nullptr;
    vel::Text* textTapToContinue = nullptr;

    PageHighScore();
    PageHighScore(const PageHighScore& other) = default;
    void RemapReferences(const vel::CloneMap& map) override;

    void CallStart();
    void TapToContinue();
    void MovePageOver();
    void ChangeAllLanguage();
    void Update() override;

  private:
    int openedFrame_ = -1;
};

}  // namespace vel
