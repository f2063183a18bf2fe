// ListCharacterUse: the scene's list of character and hoverboard models, handed to the
// game-wide state at start-up.
#pragma once

#include "game/state/SharedList.hpp"
#include "platform/core/Component.hpp"

#include <memory>

namespace vel {

class GameObject;

class ListCharacterUse : public vel::Behaviour<ListCharacterUse> {
  public:
    // Card order of the character and board pages.
    SharedList<vel::GameObject*> listHeroUse = MakeSharedList<vel::GameObject*>();
    SharedList<vel::GameObject*> listSkisUse = MakeSharedList<vel::GameObject*>();

    [[nodiscard]] std::unique_ptr<vel::Component> Clone() const override;
    void RemapReferences(const vel::CloneMap& map) override;
    void Awake() override;
    void Start() override;
};

}  // namespace vel
