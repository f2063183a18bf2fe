// BonusRoadDown: a piece of the bonus road that dips under the hero, springs back and
// then drops away as a trap.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>

namespace vel {

class BonusRoadDown : public vel::Behaviour<BonusRoadDown> {
  public:
    BonusRoadDown();

    vel::GameObject* parentTran = nullptr;  // the road piece that moves; own object when empty
    glm::vec2 timeFall{0.1f, 0.5f};         // pause between spring-back and drop, s
    float timeDownStart = 0.2f;
    float timeDownEnd = 0.4f;
    float timeDownTrap = 2.0f;
    float speedDownStart = 16.0f;  // units/s down
    float speedDownEnd = 8.0f;     // units/s up
    float speedDownTrap = 70.0f;   // units/s down
    bool statusRun = false;        // triggered on this activation
    float runStart = 0.0f, runEnd = 0.0f, runTrap = 0.0f;
    bool startRunStart = false, startRunEnd = false, startRunTrap = false;
    int percentPlay = 100;

    void Awake() override;
    void OnEnable() override;
    void OnCollisionEnter(const vel::Collision& collision) override;
    void Update() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // Timed call: the drop begins.
    void StartTrap();
    // True while the piece is dropping away (the hero standing on it loses his ground).
    [[nodiscard]] bool GetStatusTrap() const { return startRunTrap; }

  private:
    [[nodiscard]] vel::Transform& Piece() const;
    void MoveDown(float dy);
    glm::vec3 home_{0.0f};  // the piece's local position as authored
};

}  // namespace vel
