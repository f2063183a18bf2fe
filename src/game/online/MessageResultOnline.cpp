// MessageResultOnline: the OK text in the player's language and the credit on OK.
#include "game/online/MessageResultOnline.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/online/RaceHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Fills in the result box's OK caption and, on OK, credits the finished run and restarts the game.
// ShowMessageBox touches text and font alone, while the click handler writes the totals in
// Modules, saves them and closes the box. The reset comes last, through the RaceHooks hook when
// one is set and through Modules otherwise.
MessageResultOnline::MessageResultOnline() {
    RegisterCall("ShowMessageBox", &MessageResultOnline::ShowMessageBox);
    RegisterCall("ButtonOkayClick", &MessageResultOnline::ButtonOkayClick);
}

void MessageResultOnline::Awake() {
    if (butOkay) butOkay->onClick.AddListener([this] { ButtonOkayClick(); });
}

void MessageResultOnline::RemapReferences(const vel::CloneMap& map) {
    textOkay = map.Map(textOkay);
    butOkay = map.Map(butOkay);
}

void MessageResultOnline::ShowMessageBox() {
    if (!textOkay) return;
    const int lang = Modules::indexLanguage;
    // An index outside the list falls back to the first entry: with one entry, language 3 shows
    // entry 0. An empty list leaves the text unchanged.
    if (lang >= 0 && lang < static_cast<int>(playBonusButton.size()))
        textOkay->text = playBonusButton[static_cast<size_t>(lang)];
    else if (!playBonusButton.empty())
        textOkay->text = playBonusButton.front();
    const FontName font = AllLanguages::FontA();
    if (!font.empty()) textOkay->font = font;
}

void MessageResultOnline::ButtonOkayClick() {
    Modules::CheckShowAds();
    Modules::UpdateIndexRunTerrain();
    if (Modules::scorePlayer > Modules::totalScore) {
        Modules::totalScore = Modules::scorePlayer;
        Modules::SaveScore();
    }
    // Coins are summed, not compared like the score: 100 held and 20 earned make 120, and a second
    // call would add coinPlayer again.
    Modules::totalCoin += Modules::coinPlayer;
    Modules::SaveCoin();
    gameObject().SetActive(false);
    if (Modules::parentResultOnline) Modules::parentResultOnline->SetActive(false);
    Modules::autoTapPlay = false;
    if (RaceHooks::resetGame)
        RaceHooks::resetGame();
    else
        Modules::ResetGame();
}

}  // namespace vel
