// MessageShareFB: texts in, share out.
#include "game/services/MessageShareFB.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

namespace {
// Fills the share dialog's texts in the current language and passes its button clicks on.
// StartShowMessage writes title, note and button through Fill, which skips a missing text and
// keeps the present font when no font name is given. Sharing itself is left to Modules.
void Fill(vel::Text* t, const AllLanguages::Texts& key, const FontName& font) {
    if (!t) return;
    if (!font.empty()) t->font = font;
    t->text = AllLanguages::Get(key);
}
}  // namespace

MessageShareFB::MessageShareFB() {
    // Registered under fixed names, so callers that use the strings depend on them.
    RegisterCall("StartShowMessage", &MessageShareFB::StartShowMessage);
    RegisterCall("ButtonShareClick", &MessageShareFB::ButtonShareClick);
    RegisterCall("ButtonCloseClick", &MessageShareFB::ButtonCloseClick);
}

void MessageShareFB::RemapReferences(const vel::CloneMap& map) {
    textTitle = map.Map(textTitle);
    textNote = map.Map(textNote);
    textButton = map.Map(textButton);
}

void MessageShareFB::StartShowMessage() {
    Fill(textTitle, AllLanguages::menuShare, AllLanguages::FontA());
    Fill(textNote, AllLanguages::menuNoteShare, AllLanguages::FontB());
    Fill(textButton, AllLanguages::menuButtonShare, AllLanguages::FontA());
}

void MessageShareFB::ButtonShareClick() {
    Modules::ClickShareFB();
    // The dialog closes whatever came of the share, as no result is read.
    ButtonCloseClick();
}

void MessageShareFB::ButtonCloseClick() {
    DialogPanel::Close(&gameObject());
    DialogPanel::ButtonSound();
}

}  // namespace vel
