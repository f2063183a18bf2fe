// RelaxedPace: marking relaxed runs, the setting's toggle and the one-time notice.
#include "game/flow/RelaxedPace.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {
// Decides whether a run counts as relaxed, records the speed it is held to and shows a notice
// once. OnRunStart and Toggle both write the run's mark and speed in Modules. The notice is
// reached through this pointer, which Awake sets and OnDestroy clears, and Update hides it when
// its time is spent.
RelaxedNotice* gNotice = nullptr;
}

void RelaxedPace::OnRunStart() {
    Modules::runRelaxed = Modules::relaxedPace == 1 && !Modules::startViewOnline;
    Modules::speedRelaxed = Modules::speedGame;
    if (!Modules::runRelaxed) return;
    vel::log::Info("Run", "a relaxed run: the speed stays at {}", Modules::speedRelaxed);
    if (Modules::noticeRelaxed != 0) return;
    // The flag is set and saved only if a notice was there to show, so otherwise a later relaxed
    // run tries again.
    if (RelaxedNotice* notice = RelaxedNotice::instance()) {
        notice->ShowNotice();
        Modules::noticeRelaxed = 1;
        Modules::SaveRelaxedNotice();
    }
}

void RelaxedPace::Toggle() {
    Modules::relaxedPace = Modules::relaxedPace == 1 ? 0 : 1;
    const bool inRun =
        Modules::statusGame != StatusGame::menu && Modules::statusGame != StatusGame::stop;
    if (Modules::relaxedPace == 1 && inRun && !Modules::startViewOnline) {
        // A run already marked keeps its recorded speed. Turning the setting off does not clear
        // the mark, so off and on again within a run changes neither.
        if (!Modules::runRelaxed) Modules::speedRelaxed = Modules::speedGame;
        Modules::runRelaxed = true;
    }
    Modules::SaveSettingValue();
}

RelaxedNotice::RelaxedNotice() = default;

RelaxedNotice* RelaxedNotice::instance() {
    return gNotice;
}

void RelaxedNotice::Awake() {
    gNotice = this;
}

void RelaxedNotice::OnDestroy() {
    // Another notice may have taken the pointer in its own Awake; only the current holder clears
    // it.
    if (gNotice == this) gNotice = nullptr;
}

void RelaxedNotice::RemapReferences(const vel::CloneMap& map) {
    textNotice = map.Map(textNotice);
}

void RelaxedNotice::ShowNotice() {
    if (textNotice) {
        DialogPanel::UseFontA(textNotice);
        textNotice->text = AllLanguages::Get(AllLanguages::relaxedNotice);
    }
    left_ = timeShow;
    for (auto& child : gameObject().children()) child->SetActive(true);
}

void RelaxedNotice::Update() {
    // Zero means nothing is showing. ShowNotice refills the time, so a repeated call starts the
    // full period again.
    if (left_ <= 0.0f) return;
    left_ -= vel::Time::unscaledDeltaTime();
    if (left_ <= 0.0f)
        for (auto& child : gameObject().children()) child->SetActive(false);
}

}  // namespace vel
