// ChallengeController: offer, accept and drop of the daily word.
#include "game/progression/ChallengeController.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/online/DailyRecordFetch.hpp"
#include "game/progression/DailyDialogs.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <vector>

namespace vel {

// Runs the daily word dialog around two strings in Modules: dataChallengeNew holds the offer, and
// dataChallengeUse the accepted record, empty when none is active. StartShowMessage shows the
// active word or starts FetchRoutine, and GetNewChallenge turns the offer into the active record
// and saves it. One button both accepts and drops, and its handler reads the label to tell which,
// so SetButton has to follow each change of state.
ChallengeController::ChallengeController() {
    RegisterCall("StartShowMessage", &ChallengeController::StartShowMessageFromMenu);
    RegisterCall("UpdateLanguage", &ChallengeController::UpdateLanguage);
    RegisterCall("ButtonApplyCancelClick", &ChallengeController::ButtonApplyCancelClick);
    RegisterCall("ButtonCloseClick", &ChallengeController::ButtonCloseClick);
    RegisterCall("GetValueChallenge", &ChallengeController::GetValueChallenge);
}

void ChallengeController::Awake() {
    current_ = this;
}

void ChallengeController::OnDestroy() {
    // Clears the pointer only if it still names this object, so destroying an older dialog does
    // not hide a newer one that has since awakened.
    if (current_ == this) current_ = nullptr;
}

void ChallengeController::RemapReferences(const vel::CloneMap& map) {
    messageBox = map.Map(messageBox);
    parentContent = map.Map(parentContent);
    textValueText = map.Map(textValueText);
    imageButApplyCancel = map.Map(imageButApplyCancel);
    textTitle = map.Map(textTitle);
    textInfo = map.Map(textInfo);
    textNote = map.Map(textNote);
    textNoContent = map.Map(textNoContent);
    textApplyCancel = map.Map(textApplyCancel);
}

void ChallengeController::SetButton(bool cancel) {
    DailyDialogs::SetApplyCancel(textApplyCancel, imageButApplyCancel, cancel, colorApply,
                                 colorCancel);
}

void ChallengeController::StartShowMessage(bool updateLanguages) {
    if (updateLanguages) UpdateLanguage();
    // Puts the dialog in its empty state first, so the no-challenge line shows while a fetch is
    // under way; an offer or an active word then replaces it.
    HandleFailLoad();
    if (Modules::dataChallengeUse.empty()) {
        GetValueChallenge();
        return;
    }
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, false);
    DailyDialogs::Show(parentContent, true);
    SetValueContent(Modules::dataChallengeUse);
    // An active word ends self-acceptance, so if the player drops it, the fetch that follows only
    // offers a word and waits for the button.
    Modules::autoGetChallenge = false;
    SetButton(true);
    Modules::ResetChallenge();
}

void ChallengeController::UpdateLanguage() {
    DailyDialogs::SetLanguageText(textTitle, AllLanguages::menuChallenge);
    DailyDialogs::SetLanguageText(textInfo, AllLanguages::menuTitleChallenge);
    DailyDialogs::SetLanguageText(textNote, AllLanguages::menuNoteChallenge);
    DailyDialogs::SetLanguageText(textNoContent, AllLanguages::menuNoChallenge);
    // The label must be rewritten in the new language, and whether it says cancel follows from
    // there being an active record.
    SetButton(!Modules::dataChallengeUse.empty());
}

void ChallengeController::HandleFailLoad() {
    SetButton(false);
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, true);
    DailyDialogs::Show(parentContent, false);
}

void ChallengeController::SetValueContent(const std::string& dataString) {
    // Field 2 is the word; the reward is not shown in the dialog.
    size_t start = 0;
    // Steps past two semicolons. For "a;b;WORD;d" start goes 0, 2, 4, the next semicolon is at 8,
    // and substr(4, 4) gives "WORD".
    for (int i = 0; i < 2 && start != std::string::npos; ++i) {
        start = dataString.find(';', start);
        if (start != std::string::npos) ++start;
    }
    // A record with fewer than two semicolons has no word field, and the label keeps its old text.
    if (start == std::string::npos) return;
    // If the word is the last field, end is npos; end - start is then still larger than what
    // remains, and substr takes the rest of the string.
    const size_t end = dataString.find(';', start);
    if (textValueText) textValueText->text = dataString.substr(start, end - start);
}

void ChallengeController::GetValueChallenge() {
    StartRoutine(FetchRoutine());
}

vel::Routine ChallengeController::FetchRoutine() {
    // Stays false unless the fetch sets it. The routine's frame keeps this local alive across the
    // wait, so passing its address is valid.
    bool offered = false;
    ++fetching_;
    co_await DailyRecordFetch::Run(DailyRecordKind::Challenge, requestTime, maxTime, &offered);
    --fetching_;
    if (!offered) {
        HandleFailLoad();
        co_return;
    }
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, false);
    DailyDialogs::Show(parentContent, true);
    SetValueContent(Modules::dataChallengeNew);
    SetButton(false);
    // A record that arrives while a run is on waits for the run to end: what the run
    // lays on the track must not change under it (a replay of the run could not follow).
    if (Modules::autoGetChallenge) {
        co_await vel::WaitUntil([] { return !Modules::runInProgress; });
        // Tested again because the flag can be cleared during the wait, for instance when the
        // player presses apply; a second acceptance would reset the challenge once more.
        if (Modules::autoGetChallenge) GetNewChallenge();
    }
}

void ChallengeController::GetNewChallenge() {
    SetButton(true);
    Modules::dataChallengeUse = Modules::dataChallengeNew;
    Modules::SaveDataChallenge();
    Modules::ResetChallenge();
    // Self-acceptance is used up here, whether the word was taken by the button or by
    // FetchRoutine.
    Modules::autoGetChallenge = false;
}

void ChallengeController::ButtonApplyCancelClick() {
    DialogPanel::ButtonSound();
    if (DailyDialogs::ReadsCancel(textApplyCancel)) {
        SetButton(false);
        Modules::dataChallengeUse.clear();
        Modules::SaveDataChallenge();
        // Fetches again after the drop, so the dialog can go back to offering a word.
        GetValueChallenge();
        return;
    }
    // HandleFailLoad shows the no-challenge line and a successful fetch hides it, so a hidden line
    // means there is a word to accept. With the line showing, or with no such label, the button
    // just saves and closes the dialog.
    const bool offered = textNoContent && !textNoContent->gameObject().activeSelf();
    if (offered) {
        GetNewChallenge();
        return;
    }
    Modules::SaveDataChallenge();
    DialogPanel::ButtonSound();
    CloseBox();
}

void ChallengeController::ButtonCloseClick() {
    Modules::SaveDataChallenge();
    DialogPanel::ButtonSound();
    CloseBox();
}

void ChallengeController::CloseBox() {
    DialogPanel::Close(messageBox);
}

}  // namespace vel
