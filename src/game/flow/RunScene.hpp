// RunScene: the scene side of the run's operations (the return to the menu, the
// head-start lock, the continue after a crash, the in-run banners). Modules keeps the
// state side and reaches these through StateHooks, which Game.cpp points here.
#pragma once

#include <string>

namespace vel {

struct RunScene {
    RunScene() = delete;

    // Panels, the guide, the booster buttons and the track's high items back to the menu.
    static void ResetScene();
    // Locks (true) or unlocks the head-start booster buttons.
    static void LockHeadStart(bool locked);
    // Continues a crashed run: clears nearby barriers, restarts hero and chaser, counts
    // the continue in timeSaveMe.
    static void RebornInstance();
    // The bonus-road banner.
    static void ShowBonusRoadBanner();
    // The race result banner; with `paid`, its milestone title and coins.
    static void ShowWinLoseBanner(int typeMessage, const std::string& textTitle, int valueBonus,
                                  bool paid);
    // The menu rebuilds its booster buttons.
    static void RecreateBuyButtons();
};

}  // namespace vel
