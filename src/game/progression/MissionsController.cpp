// MissionsController: offer, accept and drop of the daily mission.
#include "game/progression/MissionsController.hpp"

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

namespace {

// Splits at each ';' and keeps empty fields: "a;;b" gives "a", "" and "b". An empty record still
// gives one empty field, so callers check the size before they index.
std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> out(1);
    for (char c : record) {
        if (c == ';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

}  // namespace

MissionsController::MissionsController() {
    // Bound to the wrapper without a parameter, which passes false, because StartShowMessage
    // itself takes a bool.
    RegisterCall("StartShowMessage", &MissionsController::StartShowMessageFromMenu);
    RegisterCall("UpdateLanguage", &MissionsController::UpdateLanguage);
    RegisterCall("ButtonApplyCancelClick", &MissionsController::ButtonApplyCancelClick);
    RegisterCall("ButtonCloseClick", &MissionsController::ButtonCloseClick);
    RegisterCall("GetValueMissions", &MissionsController::GetValueMissions);
}

void MissionsController::Awake() {
    current_ = this;
}

void MissionsController::OnDestroy() {
    // Another instance may have become current since this one woke; destroying the older one must
    // not clear the newer one's pointer.
    if (current_ == this) current_ = nullptr;
}

// Points a copied dialog at its own copied parts instead of the original's. A new pointer field
// that refers into the dialog needs a line here too.
void MissionsController::RemapReferences(const vel::CloneMap& map) {
    messageBox = map.Map(messageBox);
    parentContent = map.Map(parentContent);
    iconRequire = map.Map(iconRequire);
    iconResult = map.Map(iconResult);
    numRequire = map.Map(numRequire);
    numResult = map.Map(numResult);
    imageButApplyCancel = map.Map(imageButApplyCancel);
    textTitle = map.Map(textTitle);
    textInfo = map.Map(textInfo);
    textNote = map.Map(textNote);
    textNoContent = map.Map(textNoContent);
    textApplyCancel = map.Map(textApplyCancel);
}

// The caption set here is also state: ButtonApplyCancelClick reads it back to tell a cancel from
// an apply.
void MissionsController::SetButton(bool cancel) {
    DailyDialogs::SetApplyCancel(textApplyCancel, imageButApplyCancel, cancel, colorApply,
                                 colorCancel);
}

void MissionsController::StartShowMessage(bool updateLanguages) {
    if (updateLanguages) UpdateLanguage();
    // Puts the dialog into its "no mission" state first; an active record below or a successful
    // fetch then replaces it.
    HandleFailLoad();
    if (Modules::dataMissionsUse.empty()) {
        GetValueMissions();
        return;
    }
    // With a mission already active, a later fetch, such as the one after a drop, must only offer
    // its record and not accept it by itself.
    Modules::autoGetMissions = false;
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, false);
    DailyDialogs::Show(parentContent, true);
    SetValueContent(Modules::dataMissionsUse);
    SetButton(true);
    // Reads the record into the run fields again and sets the collected count back to zero for the
    // next run.
    Modules::ResetMissions();
}

void MissionsController::UpdateLanguage() {
    DailyDialogs::SetLanguageText(textTitle, AllLanguages::menuMissions);
    DailyDialogs::SetLanguageText(textInfo, AllLanguages::menuTitleMissions);
    DailyDialogs::SetLanguageText(textNote, AllLanguages::menuNoteMissions);
    DailyDialogs::SetLanguageText(textNoContent, AllLanguages::menuNoMissions);
    // The button's caption depends on the language as well, so it is written again from whether a
    // mission is active.
    SetButton(!Modules::dataMissionsUse.empty());
}

void MissionsController::HandleFailLoad() {
    SetButton(false);
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, true);
    DailyDialogs::Show(parentContent, false);
}

// Fields 2 to 5 are item index, item count, reward index and reward amount: "a;b;3;20;1;2" shows
// item icon 3 with "x20" and reward icon 1 with "x2". A shorter record changes nothing, and an
// index outside its list keeps the icon already shown.
void MissionsController::SetValueContent(const std::string& dataString) {
    const std::vector<std::string> f = Fields(dataString);
    if (f.size() < 6) return;
    const int item = Modules::IntParseFast(f[2]);
    const int reward = Modules::IntParseFast(f[4]);
    if (iconRequire && Modules::listMissions && item >= 0 &&
        item < static_cast<int>(Modules::listMissions->size()))
        iconRequire->sprite = (*Modules::listMissions)[static_cast<size_t>(item)].icon;
    if (numRequire) numRequire->text = "x" + f[3];
    if (iconResult && Modules::listIconBonus && reward >= 0 &&
        reward < static_cast<int>(Modules::listIconBonus->size()))
        iconResult->sprite = (*Modules::listIconBonus)[static_cast<size_t>(reward)];
    if (numResult) numResult->text = "x" + f[5];
}

void MissionsController::GetValueMissions() {
    StartRoutine(FetchRoutine());
}

vel::Routine MissionsController::FetchRoutine() {
    bool offered = false;
    // A counter rather than a flag, because a second fetch can start before the first has
    // answered.
    ++fetching_;
    co_await DailyRecordFetch::Run(DailyRecordKind::Missions, requestTime, maxTime, &offered);
    --fetching_;
    if (!offered) {
        HandleFailLoad();
        co_return;
    }
    DailyDialogs::Show(textNoContent ? &textNoContent->gameObject() : nullptr, false);
    DailyDialogs::Show(parentContent, true);
    SetValueContent(Modules::dataMissionsNew);
    SetButton(false);
    // A record that arrives while a run is on waits for the run to end: what the run
    // lays on the track must not change under it (a replay of the run could not follow).
    if (Modules::autoGetMissions) {
        co_await vel::WaitUntil([] { return !Modules::runInProgress; });
        // Checked again after the wait: the player may have accepted by hand, or a return to the
        // menu may have found an active mission. Accepting once more would reset the collected
        // count.
        if (Modules::autoGetMissions) GetNewMissions();
    }
}

void MissionsController::GetNewMissions() {
    SetButton(true);
    // The copy comes before the save and the reset, since ResetMissions reads dataMissionsUse.
    Modules::dataMissionsUse = Modules::dataMissionsNew;
    Modules::SaveDataMissions();
    Modules::ResetMissions();
    Modules::autoGetMissions = false;
}

void MissionsController::ButtonApplyCancelClick() {
    DialogPanel::ButtonSound();
    if (DailyDialogs::ReadsCancel(textApplyCancel)) {
        // Dropped: not remembered as done, so the same record may be offered again now.
        SetButton(false);
        Modules::dataMissionsUse.clear();
        Modules::SaveDataMissions();
        GetValueMissions();
        return;
    }
    // FetchRoutine hides the "no mission" text when a record is on offer and HandleFailLoad shows
    // it, so a hidden text means an offer. An active mission hides it too, but its cancel caption
    // has already been handled above.
    const bool offered = textNoContent && !textNoContent->gameObject().activeSelf();
    if (offered) {
        GetNewMissions();
        return;
    }
    Modules::SaveDataMissions();
    DialogPanel::ButtonSound();
    CloseBox();
}

void MissionsController::ButtonCloseClick() {
    Modules::SaveDataMissions();
    DialogPanel::ButtonSound();
    CloseBox();
}

void MissionsController::CloseBox() {
    DialogPanel::Close(messageBox);
}

}  // namespace vel
