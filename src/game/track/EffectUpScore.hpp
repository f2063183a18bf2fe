// EffectUpScore: counts a number up (or down) on a text, flashing and growing it.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class Text;

class EffectUpScore : public vel::Behaviour<EffectUpScore> {
  public:
    int timeEffect = 10;  // physics steps of the count
    int runTime = 0;
    int timeHalfEffect = 5;
    glm::vec4 colorEffect{1.0f, 0.92f, 0.016f, 1.0f};  // yellow
    int addSizeFont = 5;
    vel::Text* myText = nullptr;  // the own object's text when left empty
    bool mesEffect = false;
    glm::vec4 oldColor{1.0f};
    float oldSize = 20.0f;
    float stepScore = 0.0f;
    glm::vec4 stepColor{0.0f};
    float stepSize = 0.0f;
    bool runUp = true;
    float scoreNew = 0.0f;
    float scoreRun = 0.0f;

    void Start() override;
    void FixedUpdate() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void StartEffect(float score) { StartEffect(score, 0.0f); }
    void StartEffect(float score, float currentScore);

  private:
    void TakeOrigin();
    void Show(float value);
    bool origin_ = false;
    float size_ = 20.0f;
};

}  // namespace vel
