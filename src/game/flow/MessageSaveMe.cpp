// MessageSaveMe: the offer's deadline in physics steps, its seconds in real time.
#include "game/flow/MessageSaveMe.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/RunSession.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/AdHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace vel {
namespace {
// Runs the continue offer on two clocks: FixedUpdate counts physics steps in tunTime and decides
// when the offer expires, while the StartCooldown routine only drives the seconds on the display.
// StartShowMessage has to come first, as it sets both clocks and raises mesShow, the flag each
// clock checks before it goes on. The offer ends with a continue paid in keys, a continue half a
// second after a video, a hand-over to the dialog for too few keys, or EndRun.
constexpr const char* kArea = "SaveMe";

// The price doubles with each continue of the run: timeSaveMe 0 costs 1 key, 1 costs 2, 3 costs 8.
// A count outside 0..30 gives 2^30, because a larger shift would not fit a 32-bit int. The value
// is only displayed and logged here; whether a continue goes through is HandleReborn's answer.
int Price() {
    return Modules::timeSaveMe >= 0 && Modules::timeSaveMe <= 30 ? 1 << Modules::timeSaveMe
                                                                 : 0x40000000;
}
}  // namespace

MessageSaveMe::MessageSaveMe() {
    RegisterCall("StartShowMessage", &MessageSaveMe::StartShowMessage);
    RegisterCall("ButtonSaveMeClick", &MessageSaveMe::ButtonSaveMeClick);
    RegisterCall("OnFreeClick", &MessageSaveMe::OnFreeClick);
    RegisterCall("HandleClickAdsDone", &MessageSaveMe::HandleClickAdsDone);
    RegisterCall("PanelOutsideClick", &MessageSaveMe::PanelOutsideClick);
}

void MessageSaveMe::RemapReferences(const vel::CloneMap& map) {
    iconCooldown = map.Map(iconCooldown);
    textCooldown = map.Map(textCooldown);
    textKey = map.Map(textKey);
    totalTextKey = map.Map(totalTextKey);
    textSaveMe = map.Map(textSaveMe);
}

void MessageSaveMe::StartShowMessage() {
    DialogPanel::SetText(textSaveMe, AllLanguages::Get(AllLanguages::playSaveMe));
    DialogPanel::UseFontA(textSaveMe);
    DialogPanel::SetText(totalTextKey, std::to_string(Modules::totalKey));
    DialogPanel::SetText(textKey, std::to_string(Price()));
    if (iconCooldown) iconCooldown->setFillAmount(1.0f);
    // At the relaxed pace the offer waits twice as long.
    const int seconds = Modules::runRelaxed ? timeCooldown * 2 : timeCooldown;
    // Kept in physics steps, the unit of tunTime, so that FixedUpdate can compare the two
    // directly. A timeCooldown of 3 gives 3 seconds' worth of steps, or 6 at the relaxed pace.
    totalTime = Modules::SecondsToTimePerFrame(static_cast<float>(seconds));
    tunTime = 0;
    mesShow = true;
    if (textCooldown) textCooldown->color = colorTextCooldownDefault;
    maxTime = seconds;
    DialogPanel::SetText(textCooldown, std::to_string(maxTime));
    openedFrame_ = vel::Time::frameCount();
    // A routine left from an earlier showing would also lower maxTime, and the display would lose
    // two seconds for each real one.
    StopAllRoutines();
    StartRoutine(StartCooldown());
}

// Reaching 0 here does not end the offer; FixedUpdate does that. mesShow is tested again after the
// wait because the offer may have ended during that second.
vel::Routine MessageSaveMe::StartCooldown() {
    while (mesShow && maxTime > 0) {
        co_await vel::WaitRealSeconds(1.0f);
        if (!mesShow) break;
        maxTime -= 1;
        ShowCooldown();
    }
}

// With the default 3 seconds the first tick leaves 2, so the warning colour appears at once; the
// opening number keeps the default colour because StartShowMessage writes it directly.
void MessageSaveMe::ShowCooldown() {
    if (textCooldown && maxTime < 6) textCooldown->color = colorTextCoolDown;
    DialogPanel::SetText(textCooldown, std::to_string(std::max(maxTime, 0)));
}

void MessageSaveMe::FixedUpdate() {
    if (!mesShow) return;
    // Tested before the count goes up, so a totalTime of 150 lets 150 steps pass and ends the
    // offer on the next one. The return also keeps a totalTime of 0 away from the division below.
    if (tunTime >= totalTime) {
        mesShow = false;
        vel::log::Info(kArea, "the offer ran out");
        gameObject().SetActive(false);
        EndRun();
        return;
    }
    tunTime += 1;
    if (iconCooldown)
        iconCooldown->setFillAmount(std::clamp(
            1.0f - static_cast<float>(tunTime) / static_cast<float>(totalTime), 0.0f, 1.0f));
}

void MessageSaveMe::Update() {
    // The back key gives up, as a tap outside does (not on the frame the offer opened).
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount() &&
        DialogPanel::IsOpen(&gameObject()))
        PanelOutsideClick();
}

// Both callers lower mesShow and hide the dialog before they come here, so the offer cannot expire
// a second time.
void MessageSaveMe::EndRun() {
    RunSession::OnRunEnd();
    if (Modules::bonusFirst < 1)
        Modules::ShowBonusFirst();
    else
        Modules::HandleGameOver();
}

void MessageSaveMe::ButtonSaveMeClick() {
    RunSession::NoteButton('K');
    // A tap after the steps have run out, or outside the game-over state, buys nothing, though
    // NoteButton has already recorded it.
    if (tunTime >= totalTime || Modules::statusGame != StatusGame::over) return;
    DialogPanel::ButtonSound();
    // Read before the continue, because RebornGame raises timeSaveMe and Price() would then give
    // the next, doubled price.
    const int price = Price();
    if (Modules::HandleReborn()) {
        vel::log::Info(kArea, "continued for {} keys", price);
        mesShow = false;
        tunTime = 0;
        DialogPanel::Close(&gameObject());
        return;
    }
    // Too few keys: the offer gives way to the dialog that says how many are needed; it
    // ends the run when the player turns it down.
    vel::log::Info(kArea, "{} keys needed, {} owned", price, Modules::totalKey);
    // Without that dialog in the scene the offer stays open and its countdown runs on.
    if (vel::GameObject* box = Modules::mesNotEnoughKey) {
        mesShow = false;
        tunTime = 0;
        gameObject().SetActive(false);
        DialogPanel::Open(box);
        box->SendMessage("StartShowMessage");
    }
}

void MessageSaveMe::OnFreeClick() {
    // CallReward lowers mesShow, so a second tap during the half-second wait does not ask for
    // another video.
    if (tunTime >= totalTime || !mesShow) return;
    DialogPanel::ButtonSound();
    WatchAds();
}

void MessageSaveMe::WatchAds() {
    // A started video stops the countdown and continues the run 0.5 s later; without one
    // the offer stays as it was and its countdown runs on.
    if (AdHooks::WatchRewarded([this] {
            tunTime = 0;
            CallReward(true);
        }))
        return;
    vel::log::Info(kArea, "no rewarded video ready; nothing granted");
}

// Lowering mesShow at once stops both clocks, so the offer cannot run out while the delayed call
// is pending. Invoke finds the method by the name registered in the constructor, so the two
// strings must match.
void MessageSaveMe::CallReward(bool obj) {
    if (!obj) return;
    RunSession::NoteButton('A');
    mesShow = false;
    Invoke("HandleClickAdsDone", 0.5f);
}

void MessageSaveMe::CompleteMethod(bool completed, const std::string& advertiser) {
    vel::log::Info(kArea, "Closed rewarded from: {} -> Completed {}", advertiser, completed);
    if (completed) CallReward(true);
}

void MessageSaveMe::AdsManager_AdResult(bool /*isSuccess*/) {
    mesShow = false;
    Invoke("HandleClickAdsDone", 0.5f);
}

void MessageSaveMe::HandleClickAdsDone() {
    // RebornInstance puts the game back into play, so a second pending call stops here and does
    // not continue the run twice.
    if (Modules::statusGame != StatusGame::over) return;
    Modules::RebornInstance();
    DialogPanel::Close(&gameObject());
    mesShow = false;
    tunTime = 0;
}

void MessageSaveMe::PanelOutsideClick() {
    // Hiding the dialog below makes a repeated call fail this test, so one offer does not end the
    // run twice.
    if (Modules::statusGame != StatusGame::over || !gameObject().activeInHierarchy()) return;
    RunSession::NoteButton('G');
    mesShow = false;
    gameObject().SetActive(false);
    EndRun();
}

}  // namespace vel
