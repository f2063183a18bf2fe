// RunEffectViewEnemy: the race result, the win milestones and the result hand-over.
#include "game/online/RunEffectViewEnemy.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/online/MessageResultOnline.hpp"
#include "game/online/RaceHooks.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Sprite.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Takes the race panel from waiting to result. ResetView prepares it and clears statusRun;
// StartView accepts one outcome, updates the win and loss counters in Modules, works out a
// milestone bonus and schedules HideEffect by its registered name. HideEffect closes the panel,
// passes the outcome to the win or lose message, places the character's pose and opens the result
// box. The two share mesWin, stringTitle and bonusCoins, so StartView sets these on both branches.
// Clearing Modules::startViewOnline comes last and ends the race state.
RunEffectViewEnemy::RunEffectViewEnemy() {
    RegisterCall("ResetView", &RunEffectViewEnemy::ResetView);
    RegisterCall("HideEffect", &RunEffectViewEnemy::HideEffect);
}

void RunEffectViewEnemy::Awake() {
    // An animator that is already assigned is kept.
    if (!myAni) myAni = gameObject().GetComponent<vel::Animator>();
}

// A clone starts with the original's pointers; mapping them makes it drive its own texts and
// images. A new pointer field needs a line here as well.
void RunEffectViewEnemy::RemapReferences(const vel::CloneMap& map) {
    textMessage = map.Map(textMessage);
    avatarEnemy = map.Map(avatarEnemy);
    imageCheck = map.Map(imageCheck);
    imageLoading = map.Map(imageLoading);
    myAni = map.Map(myAni);
    modelResultOnline = map.Map(modelResultOnline);
    backgroundResult = map.Map(backgroundResult);
}

// Here `bonusWin` counts paid tiers, not wins. With 10 wins and one tier paid, two tiers are
// reached, so the result is 5000 coins, bonusWin 2 and tier 10. With 30 wins and none paid, it is
// 1000 + 5000 + 10000 = 16000 and tier 30.
WinMilestone RunEffectViewEnemy::Milestone(int totalWin, int bonusWin) {
    // Each tier pays its own sum plus every lower tier not yet paid.
    static constexpr int kTierWins[3] = {3, 10, 30};
    static constexpr int kTierCoins[3] = {1000, 5000, 10000};
    WinMilestone m{0, bonusWin, 0};
    int reached = 0;
    for (int i = 0; i < 3; ++i)
        if (totalWin >= kTierWins[i]) reached = i + 1;
    // Nothing new was reached: tier stays 0, which StartView reads as no bonus, and the paid count
    // comes back unchanged. Eleven wins with two tiers paid end here.
    if (reached <= bonusWin) return m;
    for (int i = std::max(bonusWin, 0); i < reached; ++i) m.bonusCoins += kTierCoins[i];
    m.bonusWin = reached;
    m.tier = kTierWins[reached - 1];
    return m;
}

void RunEffectViewEnemy::Trigger(const char* set) {
    if (!myAni) return;
    // A trigger stays set until a transition uses it, so old ones are cleared first; otherwise a
    // leftover "TriWin" could still fire after "TriClose".
    for (const char* t : {"TriWin", "TriLose", "TriClose"}) myAni->ResetTrigger(t);
    myAni->SetTrigger(set);
}

void RunEffectViewEnemy::ResetView() {
    if (avatarEnemy) {
        avatarEnemy->sprite = Modules::fbEnemyAvatar
                                  ? vel::Sprite::FromTexture(Modules::fbEnemyAvatar, "EnemyAvatar")
                                  : Modules::iconAvatarNull;
    }
    Trigger("TriClose");
    if (imageCheck) imageCheck->sprite = nullptr;
    if (imageLoading) imageLoading->SetActive(true);
    if (textMessage) textMessage->text.clear();
    // A HideEffect still pending from an earlier result would close the panel in the middle of the
    // new race and clear startViewOnline.
    CancelInvoke("HideEffect");
    statusRun = false;
}

void RunEffectViewEnemy::StartView(bool gameWin) {
    if (statusRun) return;
    // Set before the panel is activated. RivalDisplay::UpdateAvatarEnemy also reads it and then
    // leaves the result on show instead of resetting the view.
    statusRun = true;
    // A result decided before the panel came up (a very early crash or drop) still shows.
    if (!gameObject().activeInHierarchy()) {
        // The rival panel and the race panel take turns; HideEffect swaps them back.
        if (Modules::panelHighScoreNow) Modules::panelHighScoreNow->SetActive(false);
        gameObject().SetActive(true);
    }
    if (imageLoading) imageLoading->SetActive(false);
    if (!gameWin) {
        Trigger("TriLose");
        if (textMessage) {
            textMessage->text = AllLanguages::Get(AllLanguages::playYouLose);
            textMessage->color = colorLose;
        }
        // ScorePost sends this counter and takes off what it sent once the post is accepted.
        ++Modules::loseNow;
        mesWin = false;
        stringTitle.clear();
        bonusCoins = 0;
    } else {
        Trigger("TriWin");
        if (textMessage) {
            textMessage->text = AllLanguages::Get(AllLanguages::playYouWin);
            textMessage->color = colorWin;
        }
        ++Modules::winNow;
        mesWin = true;
        stringTitle.clear();
        bonusCoins = 0;
        // The lifetime count stops at 100: a win at 99 makes it 100, and later wins raise only
        // winNow and pay no milestone.
        if (Modules::totalWin <= 99) {
            ++Modules::totalWin;
            // totalWin is raised first because Milestone expects the count with this win included.
            const WinMilestone m = Milestone(Modules::totalWin, Modules::bonusWin);
            if (m.tier > 0) {
                bonusCoins = m.bonusCoins;
                // Storing the paid tier keeps the next win from paying it again.
                Modules::bonusWin = m.bonusWin;
                const int lang = Modules::indexLanguage;
                std::string title =
                    lang >= 0 && lang < static_cast<int>(playWinXTimes.size())
                        ? playWinXTimes[static_cast<size_t>(lang)]
                        : (playWinXTimes.empty() ? std::string("?") : playWinXTimes.front());
                const size_t q = title.find('?');
                // With tier 10, "WIN ? TIMES!" becomes "WIN 10 TIMES!". Only the first "?" is
                // replaced, and a title without one stays as it is.
                if (q != std::string::npos) title.replace(q, 1, std::to_string(m.tier));
                stringTitle = title;
            }
            // Called for each counted win, with or without a milestone, after both counters have
            // their new values.
            Modules::SaveBonusWinFirst();
        }
    }
    vel::log::Info("Race", "race {}: wins {}, losses {}, total wins {}", gameWin ? "won" : "lost",
                   Modules::winNow, Modules::loseNow, Modules::totalWin);
    Modules::PlayAudioClipFree(audioEffect, false);
    Invoke("HideEffect", timeShowResult);
}

void RunEffectViewEnemy::HideEffect() {
    gameObject().SetActive(false);
    if (Modules::panelHighScoreNow) Modules::panelHighScoreNow->SetActive(true);
    if (mesWin) {
        // The hero is stopped on a win only; the losing branch just hides the play panel.
        if (RaceHooks::stopHero) RaceHooks::stopHero();
        if (RaceHooks::hidePlayPanel) RaceHooks::hidePlayPanel();
        Modules::ShowMessageWinLose(0, stringTitle, bonusCoins);
    } else {
        if (RaceHooks::hidePlayPanel) RaceHooks::hidePlayPanel();
        Modules::ShowMessageWinLose(1, std::string(), 0);
    }
    vel::GameObject* parent = Modules::parentResultOnline;
    // The last race's pose may already have been destroyed elsewhere, so it is tested before
    // Destroy. The pointer is then cleared, as no new pose may follow.
    if (modelResultOnline && vel::GameObject::IsAlive(modelResultOnline))
        vel::Destroy(modelResultOnline);
    modelResultOnline = nullptr;
    const vel::GameObject* pose = RaceHooks::resultPose ? RaceHooks::resultPose(mesWin) : nullptr;
    if (pose && parent) {
        modelResultOnline = vel::Instantiate(*pose, &parent->transform());
        // The pose is placed at its parent's origin, with the identity rotation (w is 1) and unit
        // scale, whatever the template's own placement was.
        modelResultOnline->transform().setLocalPosition(glm::vec3(0.0f));
        modelResultOnline->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        modelResultOnline->transform().setLocalScale(glm::vec3(1.0f));
        modelResultOnline->SetActive(true);
    }
    if (backgroundResult)
        backgroundResult->color = mesWin ? colorBackgroundWin : colorBackgroundLose;
    if (parent) parent->SetActive(true);
    if (vel::GameObject* box = Modules::resultOnlineBox) {
        box->SetActive(true);
        if (auto* result = box->GetComponent<MessageResultOnline>()) result->ShowMessageBox();
    }
    // From here UpdateSendImage and ReadStream do nothing, and the next run shows the rival panel
    // unless a new race sets the flag.
    Modules::startViewOnline = false;
}

}  // namespace vel
