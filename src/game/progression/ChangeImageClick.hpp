// ChangeImageClick: one card of the characters page. A tap sends the page the card's
// catalog code; the card's figure is lit when chosen and dimmed otherwise.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class GameObject;

class ChangeImageClick : public vel::Behaviour<ChangeImageClick> {
  public:
    std::string codeObject;  // the card's catalog code
    // The operation of the page the card's button runs ("ButtonHeroClick" or
    // "ButtonSkisClick").
    std::string nameFunction;
    // The card's 3-D figure: it stands in the page's studio, under the card on screen.
    vel::GameObject* figure = nullptr;

    ChangeImageClick();
    ChangeImageClick(const ChangeImageClick& other);
    void Awake() override;
    void RemapReferences(const vel::CloneMap& map) override;

    void ButtonClick();
    // Lit: the figure on layer "Default"; dimmed: on "QZR-Night", with the card's
    // shade (child "Dim") over it.
    void OpenImageFront();
    void CloseImageFront();
    [[nodiscard]] bool lit() const { return lit_; }

  private:
    void SetLit(bool lit);
    bool lit_ = false;
};

}  // namespace vel
