// ChangeImageClick: character and board cards.
#include "game/progression/ChangeImageClick.hpp"

#include "game/progression/PageConstructHero.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"

namespace vel {

// Passes a tap on a card to the characters page and lights the card. Awake hooks the button,
// ButtonClick picks the page's handler by nameFunction, and SetLit changes the flag, the figure's
// layer and the shade together. A tap dims no other card here; that is left to callers of
// CloseImageFront.
ChangeImageClick::ChangeImageClick() {
    if (!HasCall("ButtonClick")) RegisterCall("ButtonClick", &ChangeImageClick::ButtonClick);
}

ChangeImageClick::ChangeImageClick(const ChangeImageClick& other) = default;

void ChangeImageClick::RemapReferences(const vel::CloneMap& map) {
    figure = map.Map(figure);
}

void ChangeImageClick::Awake() {
    if (auto* button = gameObject().GetComponent<vel::Button>())
        button->onClick.AddListener([this] { ButtonClick(); });
}

void ChangeImageClick::ButtonClick() {
    if (PageConstructHero* page = PageConstructHero::instance) {
        // Any name but "ButtonSkisClick", an empty one included, goes to the hero handler.
        if (nameFunction == "ButtonSkisClick")
            page->ButtonSkisClick(codeObject);
        else
            page->ButtonHeroClick(codeObject);
    }
    // Runs after the page's handler, so this card ends up lit even if the handler dims cards. It
    // also lights when there is no page.
    OpenImageFront();
}

void ChangeImageClick::SetLit(bool lit) {
    lit_ = lit;
    if (figure) Modules::SetLayer(figure, lit ? "Default" : "QZR-Night", true);
    if (vel::GameObject* dim = gameObject().FindChild("Dim")) dim->SetActive(!lit);
}

void ChangeImageClick::OpenImageFront() {
    SetLit(true);
}

void ChangeImageClick::CloseImageFront() {
    SetLit(false);
}

}  // namespace vel
