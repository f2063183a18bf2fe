// Scene-file readers of the daily mission and challenge components (data/ui/daily.json,
// the play scene and the loading scene's resource holder).
//
// Object and widget fields take "@path" references under their own names; colours
// [r, g, b, a] or "#rrggbb".
#include "game/progression/DailyComponents.hpp"

#include "game/online/ButtonMultiplayerRanking.hpp"
#include "game/progression/ChallengeController.hpp"
#include "game/progression/DailyDialogs.hpp"
#include "game/progression/DailyTokenModels.hpp"
#include "game/progression/DailyTokenPlacer.hpp"
#include "game/progression/MissionsController.hpp"
#include "game/progression/PanelBonusTimer.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

namespace {

using vel::FieldReader;

void Timing(const FieldReader& r, float& requestTime, float& maxTime) {
    requestTime = r.Float("requestTime", requestTime);
    maxTime = r.Float("maxTime", maxTime);
    if (requestTime <= 0.0f) r.Fail("requestTime", "expected a polling step above 0 seconds");
    if (maxTime < requestTime) r.Fail("maxTime", "expected at least requestTime");
}

}  // namespace

void RegisterDailyComponents() {
    using vel::ComponentTypes;
    DailyTokenPlacer::Install();
    ComponentTypes::Register<DailyDialogs>(
        "DailyDialogs", vel::Fields<DailyDialogs>(&DailyDialogs::file, "file",
                                                  &DailyDialogs::sortingOrder, "sortingOrder"));
    ComponentTypes::Register<MissionsController>(
        "MissionsController",
        vel::Fields<MissionsController>(
            &MissionsController::messageBox, "messageBox", &MissionsController::parentContent,
            "parentContent", &MissionsController::iconRequire, "iconRequire",
            &MissionsController::iconResult, "iconResult", &MissionsController::numRequire,
            "numRequire", &MissionsController::numResult, "numResult",
            &MissionsController::imageButApplyCancel, "imageButApplyCancel",
            &MissionsController::colorApply, "colorApply", &MissionsController::colorCancel,
            "colorCancel", &MissionsController::textTitle, "textTitle",
            &MissionsController::textInfo, "textInfo", &MissionsController::textNote, "textNote",
            &MissionsController::textNoContent, "textNoContent",
            &MissionsController::textApplyCancel, "textApplyCancel")
            .Then([](MissionsController& c, const vel::FieldReader& r) {
                Timing(r, c.requestTime, c.maxTime);
            }));
    ComponentTypes::Register<ChallengeController>(
        "ChallengeController",
        vel::Fields<ChallengeController>(
            &ChallengeController::messageBox, "messageBox", &ChallengeController::parentContent,
            "parentContent", &ChallengeController::textValueText, "textValueText",
            &ChallengeController::imageButApplyCancel, "imageButApplyCancel",
            &ChallengeController::colorApply, "colorApply", &ChallengeController::colorCancel,
            "colorCancel", &ChallengeController::textTitle, "textTitle",
            &ChallengeController::textInfo, "textInfo", &ChallengeController::textNote, "textNote",
            &ChallengeController::textNoContent, "textNoContent",
            &ChallengeController::textApplyCancel, "textApplyCancel")
            .Then([](ChallengeController& c, const vel::FieldReader& r) {
                Timing(r, c.requestTime, c.maxTime);
            }));
    ComponentTypes::Register<PanelBonusTimer>(
        "PanelBonusTimer", vel::Fields<PanelBonusTimer>(&PanelBonusTimer::timeShow, "timeShow")
                               .Then([](PanelBonusTimer& c, const vel::FieldReader& r) {
                                   if (c.timeShow <= 0.0f)
                                       r.Fail("timeShow", "expected more than 0 seconds");
                               }));
    ComponentTypes::Register<ButtonMultiplayerRanking>("ButtonMultiplayerRanking", nullptr);
    ComponentTypes::Register<DailyTokenModels>(
        "DailyTokenModels",
        vel::Fields<DailyTokenModels>(&DailyTokenModels::letterBlock, "letterBlock")
            .Then([](DailyTokenModels& c, const vel::FieldReader& r) {
                if (c.letterBlock <= 0.0f) r.Fail("letterBlock", "expected a block size above 0");
            }));
}

}  // namespace vel
