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
#include "platform/core/SceneData.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

namespace {

using vel::FieldReader;

// Registers the readers that fill the daily components from scene files. Readers hand in a field's
// current value as the fallback for numbers, strings and colours, so the defaults live in the
// component classes. Timing is shared by the two dialog controllers and also checks what it read.
// Obj stores an object reference through a callback that holds the field by reference, so the
// component must stay at its address until that callback has run.
void Obj(const FieldReader& r, const char* key, vel::GameObject*& field) {
    r.Object(key, [&field](vel::GameObject* g) { field = g; });
}

// The checks run on the final values, whether from the file or the defaults: with a default step
// of 0.1, a file that sets only maxTime to 0.05 fails the second check.
void Timing(const FieldReader& r, float& requestTime, float& maxTime) {
    requestTime = r.Float("requestTime", requestTime);
    maxTime = r.Float("maxTime", maxTime);
    if (requestTime <= 0.0f) r.Fail("requestTime", "expected a polling step above 0 seconds");
    // Equal values pass, so a step of 5 with a limit of 5 is accepted.
    if (maxTime < requestTime) r.Fail("maxTime", "expected at least requestTime");
}

}  // namespace

void RegisterDailyComponents() {
    using vel::ComponentTypes;
    DailyTokenPlacer::Install();
    // DailyDialogs::Awake loads its layout using these two values, so they have to be read before
    // it runs.
    ComponentTypes::Register<DailyDialogs>(
        "DailyDialogs", [](DailyDialogs& c, const FieldReader& r) {
            c.file = r.String("file", c.file);
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        });
    ComponentTypes::Register<MissionsController>(
        "MissionsController", [](MissionsController& c, const FieldReader& r) {
            Obj(r, "messageBox", c.messageBox);
            Obj(r, "parentContent", c.parentContent);
            r.Component("iconRequire", c.iconRequire);
            r.Component("iconResult", c.iconResult);
            r.Component("numRequire", c.numRequire);
            r.Component("numResult", c.numResult);
            r.Component("imageButApplyCancel", c.imageButApplyCancel);
            c.colorApply = r.Color("colorApply", c.colorApply);
            c.colorCancel = r.Color("colorCancel", c.colorCancel);
            // Each controller passes its own fields, so missions and challenge can use different
            // timings under the same two keys.
            Timing(r, c.requestTime, c.maxTime);
            r.Component("textTitle", c.textTitle);
            r.Component("textInfo", c.textInfo);
            r.Component("textNote", c.textNote);
            r.Component("textNoContent", c.textNoContent);
            r.Component("textApplyCancel", c.textApplyCancel);
        });
    // The object and widget pointers read here are the same ones
    // ChallengeController::RemapReferences maps. A new pointer field needs a line in both places,
    // or a cloned dialog would keep pointing at the source's widget.
    ComponentTypes::Register<ChallengeController>(
        "ChallengeController", [](ChallengeController& c, const FieldReader& r) {
            Obj(r, "messageBox", c.messageBox);
            Obj(r, "parentContent", c.parentContent);
            r.Component("textValueText", c.textValueText);
            r.Component("imageButApplyCancel", c.imageButApplyCancel);
            c.colorApply = r.Color("colorApply", c.colorApply);
            c.colorCancel = r.Color("colorCancel", c.colorCancel);
            Timing(r, c.requestTime, c.maxTime);
            r.Component("textTitle", c.textTitle);
            r.Component("textInfo", c.textInfo);
            r.Component("textNote", c.textNote);
            r.Component("textNoContent", c.textNoContent);
            r.Component("textApplyCancel", c.textApplyCancel);
        });
    ComponentTypes::Register<PanelBonusTimer>(
        "PanelBonusTimer", [](PanelBonusTimer& c, const FieldReader& r) {
            c.timeShow = r.Float("timeShow", c.timeShow);
            // The component's own default goes through this check too when the file gives no
            // value; exactly 0 is refused.
            if (c.timeShow <= 0.0f) r.Fail("timeShow", "expected more than 0 seconds");
        });
    // The null reader means this component takes no fields from the scene file.
    ComponentTypes::Register<ButtonMultiplayerRanking>("ButtonMultiplayerRanking", nullptr);
    ComponentTypes::Register<DailyTokenModels>(
        "DailyTokenModels", [](DailyTokenModels& c, const FieldReader& r) {
            c.letterBlock = r.Float("letterBlock", c.letterBlock);
            // Zero and negative sizes are reported here under their key, at load time, rather than
            // showing up later as wrongly sized letters.
            if (c.letterBlock <= 0.0f) r.Fail("letterBlock", "expected a block size above 0");
        });
}

}  // namespace vel
