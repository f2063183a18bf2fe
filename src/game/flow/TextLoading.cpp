// Loading label.
#include "game/flow/TextLoading.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Cycles a label through zero to three dots with a call that re-arms itself by name, which is why
// the name is registered here first.
TextLoading::TextLoading() {
    RegisterCall("UpdateText", &TextLoading::UpdateText);
}

void TextLoading::CallStart() {
    originText = AllLanguages::Get(AllLanguages::topLoading);
    // Without this, a second CallStart would leave two chains of ticks running.
    CancelInvoke("UpdateText");
    numDots = 0;
    if (textLoading) textLoading->text = originText;
    Invoke("UpdateText", 0.25f);
}

void TextLoading::UpdateText() {
    numDots += 1;
    if (numDots > 3) numDots = 0;
    if (textLoading)
        textLoading->text = originText + std::string(static_cast<size_t>(numDots), '.');
    Invoke("UpdateText", 1.0f);
}

}  // namespace vel
