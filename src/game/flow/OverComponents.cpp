// Scene-file readers of the run's end pages and dialogs (data/ui/run_over.json).
//
// Object and text fields take "@path" references under their own names; lists take
// ["@...", ...]; colours [r, g, b, a] or "#rrggbb". ButtonCall: "call" (an operation of
// the target) and "target" (the page or dialog). GameGradient: "GradientType" (0 or 1),
// "Offset", "StartColor", "EndColor".
#include "game/flow/ButtonCall.hpp"
#include "game/flow/DialogPanel.hpp"
#include "game/flow/FlowComponents.hpp"
#include "game/flow/FormGameMenu.hpp"
#include "game/flow/Gradient.hpp"
#include "game/flow/MessageBonusFirst.hpp"
#include "game/flow/MessageBuyKeys.hpp"
#include "game/flow/MessageFreeCoin.hpp"
#include "game/flow/MessagePauseGame.hpp"
#include "game/flow/MessageRate.hpp"
#include "game/flow/MessageSaveMe.hpp"
#include "game/flow/MessageTimeCount.hpp"
#include "game/flow/PageAchievement.hpp"
#include "game/flow/PageHighScore.hpp"
#include "game/flow/RunOverPages.hpp"
#include "game/flow/UpdateCountTime.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

using vel::FieldReader;

// Connects the type names used in scene data to the end-of-run components and copies each object's
// settings into its fields. Each registration pairs a name with a small reader; most plain values
// pass the field's present value as the fallback, so the defaults stay in the component classes.
// Object references arrive through the callbacks of Obj and List, which write into the field by
// reference, so the component must still be at the same address when they run. Values that would
// break a countdown or an enum are checked right after reading and reported under their key.
void Obj(const FieldReader& r, const char* key, vel::GameObject*& field) {
    r.Object(key, [&field](vel::GameObject* g) { field = g; });
}

// Replaces the whole list rather than adding to it, and keeps the order of the file, which some
// pages rely on.
void List(const FieldReader& r, const char* key, std::vector<vel::GameObject*>& field) {
    r.Objects(key, [&field](std::vector<vel::GameObject*> list) { field = std::move(list); });
}

// Goes through floats because the reader deals in 0 to 1 channels: the 8-bit default is divided by
// 255 on the way in and multiplied back on the way out.
glm::u8vec4 Color8(const FieldReader& r, const char* key, glm::u8vec4 def) {
    const glm::vec4 c = r.Color(key, glm::vec4(def) / 255.0f);
    // Clamping comes before the cast, since a float outside the byte's range has no defined
    // conversion. Rounding keeps an untouched default exact and takes the nearest step: 0.25 gives
    // 63.75 and so 64, where truncation would give 63.
    return glm::u8vec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// The quoted type names and keys are the format of the scene data; renaming one here means
// renaming it in the data as well.
void RegisterOverComponents() {
    using vel::ComponentTypes;
    ComponentTypes::Register<RunOverPages>(
        "RunOverPages", [](RunOverPages& c, const FieldReader& r) {
            c.file = r.String("file", c.file);
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        });
    ComponentTypes::Register<DialogPanel>("DialogPanel", [](DialogPanel& c, const FieldReader& r) {
        c.timeClose = r.Float("timeClose", c.timeClose);
        // Zero is accepted; only a negative delay is refused.
        if (c.timeClose < 0.0f) r.Fail("timeClose", "expected 0 or more seconds");
    });
    ComponentTypes::Register<ButtonCall>("ButtonCall", [](ButtonCall& c, const FieldReader& r) {
        // No fallback is given, because a button without an operation has nothing to do. The text
        // must match a registered name exactly, such as "CollectReward", which PageAchievement
        // registers in its constructor.
        c.call = r.String("call");
        if (c.call.empty()) r.Fail("call", "expected the name of an operation");
        Obj(r, "target", c.target);
    });
    // The scene name differs from the class name, so data has to say "GameGradient".
    ComponentTypes::Register<Gradient>("GameGradient", [](Gradient& c, const FieldReader& r) {
        // An absent key means vertical whatever the member was set to, unlike the offset and
        // colours below, which keep the component's own values.
        const int type = r.Int("GradientType", 0);
        // Checked while still an int, before the cast, so a number such as 2 is reported instead
        // of becoming an enum value without a name.
        if (type != 0 && type != 1)
            r.Fail("GradientType", "expected 0 (vertical) or 1 (horizontal)");
        c.GradientType = static_cast<Gradient::Type>(type);
        c.Offset = r.Float("Offset", c.Offset);
        c.StartColor = Color8(r, "StartColor", c.StartColor);
        c.EndColor = Color8(r, "EndColor", c.EndColor);
    });
    ComponentTypes::Register<MessageSaveMe>(
        "MessageSaveMe", [](MessageSaveMe& c, const FieldReader& r) {
            // Component references are handed over as the typed member itself, so the field's type
            // decides which component is looked up on the referenced object.
            r.Component("iconCooldown", c.iconCooldown);
            r.Component("textCooldown", c.textCooldown);
            r.Component("textKey", c.textKey);
            r.Component("totalTextKey", c.totalTextKey);
            r.Component("textSaveMe", c.textSaveMe);
            c.colorTextCooldownDefault =
                r.Color("colorTextCooldownDefault", c.colorTextCooldownDefault);
            c.colorTextCoolDown = r.Color("colorTextCoolDown", c.colorTextCoolDown);
            c.timeCooldown = r.Int("timeCooldown", c.timeCooldown);
            // Whole seconds only, and at least one, so the countdown has a step to show.
            if (c.timeCooldown < 1) r.Fail("timeCooldown", "expected 1 or more seconds");
        });
    // An empty reader: these two dialogs take no fields from the scene, but their names still have
    // to be registered for scene data to use them.
    ComponentTypes::Register<MessageBuyKeys>("MessageBuyKeys", {});
    ComponentTypes::Register<MessageBonusFirst>("MessageBonusFirst", {});
    ComponentTypes::Register<MessagePauseGame>(
        "MessagePauseGame", [](MessagePauseGame& c, const FieldReader& r) {
            Obj(r, "countTimeResume", c.countTimeResume);
            Obj(r, "effectCount", c.effectCount);
            Obj(r, "butShareVideo", c.butShareVideo);
            r.Component("textButUpVideo", c.textButUpVideo);
        });
    ComponentTypes::Register<MessageTimeCount>(
        "MessageTimeCount", [](MessageTimeCount& c, const FieldReader& r) {
            Obj(r, "effectTimeShow", c.effectTimeShow);
            c.pointShow = r.Vec3("pointShow", c.pointShow);
            c.numberBegin = r.Int("numberBegin", c.numberBegin);
            // The count starts from this number, so 0 or less is refused; 1 is the shortest
            // accepted.
            if (c.numberBegin < 1) r.Fail("numberBegin", "expected 1 or more");
            r.Component("textStartIn", c.textStartIn);
            c.startInText = r.String("startInText", c.startInText);
        });
    ComponentTypes::Register<UpdateCountTime>("UpdateCountTime",
                                              [](UpdateCountTime& c, const FieldReader& r) {
                                                  Obj(r, "parentMe", c.parentMe);
                                                  c.timeBegin = r.Int("timeBegin", c.timeBegin);
                                                  r.Component("myText", c.myText);
                                              });
    ComponentTypes::Register<PageHighScore>(
        "PageHighScore", [](PageHighScore& c, const FieldReader& r) {
            r.Component("textHighScore", c.textHighScore);
            // The three hero vectors and the speed each fall back on their own, so a scene may
            // override just one of them.
            c.pointBeginHero = r.Vec3("pointBeginHero", c.pointBeginHero);
            c.pointShowHero = r.Vec3("pointShowHero", c.pointShowHero);
            c.angleBeginHero = r.Vec3("angleBeginHero", c.angleBeginHero);
            c.speedMove = r.Float("speedMove", c.speedMove);
            r.Component("textTitleHighScore", c.textTitleHighScore);
            r.Component("textTapToContinue", c.textTapToContinue);
        });
    // Fills the references PageAchievement works with. A reference added here also has to be added
    // to its RemapReferences, or a cloned page would keep pointing at the original's object. The
    // character model is left out because the page creates it itself in CallStart.
    ComponentTypes::Register<PageAchievement>(
        "PageAchievement", [](PageAchievement& c, const FieldReader& r) {
            r.Component("textKey", c.textKey);
            r.Component("textCoin", c.textCoin);
            r.Component("textScore", c.textScore);
            r.Component("textHighScore", c.textHighScore);
            r.Component("textHighCoin", c.textHighCoin);
            r.Component("textX1Coin", c.textX1Coin);
            r.Component("textX3Coin", c.textX3Coin);
            r.Component("textHighX3Coin", c.textHighX3Coin);
            Obj(r, "doubleCoin", c.doubleCoin);
            Obj(r, "btnCollect", c.btnCollect);
            Obj(r, "btnX2Coin", c.btnX2Coin);
            Obj(r, "btnBot", c.btnBot);
            Obj(r, "x3CoinSuccess", c.x3CoinSuccess);
            // Applied as a world position, while the scale next to it is local to the model's
            // parent.
            c.pointShowHero = r.Vec3("pointShowHero", c.pointShowHero);
            c.scaleShowHero = r.Vec3("scaleShowHero", c.scaleShowHero);
            Obj(r, "popBigReWard", c.popBigReWard);
            Obj(r, "btnBigReward", c.btnBigReward);
            Obj(r, "effectBigReward", c.effectBigReward);
            // Order matters: CallStart shows entry i when i is below the play count, so the first
            // entry lights up first. With a count of 3, entries 0, 1 and 2 are shown.
            List(r, "listCountBigReward", c.listCountBigReward);
            // Coins fly in list order, one every 0.1 seconds, so the length of this list sets how
            // long the stream lasts.
            List(r, "effcoin", c.effcoin);
            // The start and end anchors are compared by local position, so they need the same
            // parent as the coins.
            Obj(r, "posStartEffCoin1", c.posStartEffCoin1);
            Obj(r, "posStartEffCoin3", c.posStartEffCoin3);
            Obj(r, "posStartEffCoinBonus", c.posStartEffCoinBonus);
            Obj(r, "posEndEffCoin", c.posEndEffCoin);
            Obj(r, "popRate", c.popRate);
            // Colour A is also the blink's test value: whenever the button's image is not exactly
            // A, the next blink sets A. If A and B were equal, the image would not change.
            c.colorBlinkCoinA = r.Color("colorBlinkCoinA", c.colorBlinkCoinA);
            c.colorBlinkCoinB = r.Color("colorBlinkCoinB", c.colorBlinkCoinB);
            c.colorBlinkTextA = r.Color("colorBlinkTextA", c.colorBlinkTextA);
            c.colorBlinkTextB = r.Color("colorBlinkTextB", c.colorBlinkTextB);
        });
    ComponentTypes::Register<MessageFreeCoin>(
        "MessageFreeCoin", [](MessageFreeCoin& c, const FieldReader& r) {
            // Both flags are plain settings that keep the component's values when the scene is
            // silent.
            c.checkPopBigReward = r.Bool("checkPopBigReward", c.checkPopBigReward);
            c.checkMinReward = r.Bool("checkMinReward", c.checkMinReward);
            Obj(r, "pageAchievement", c.pageAchievement);
            Obj(r, "pageShopItems", c.pageShopItems);
            Obj(r, "pageMainGame", c.pageMainGame);
            Obj(r, "btnCollect", c.btnCollect);
            List(r, "countPlay", c.countPlay);
        });
    ComponentTypes::Register<MessageRate>("MessageRate", [](MessageRate& c, const FieldReader& r) {
        r.Component("textDes", c.textDes);
        Obj(r, "iconHand", c.iconHand);
        // The key is spelt like the field, and scene data must use the same spelling.
        List(r, "startRate", c.startRate);
        c.checkAchievement = r.Bool("checkAchievement", c.checkAchievement);
        // Plain text taken as it stands; nothing here checks its form.
        c.storeLink = r.String("storeLink", c.storeLink);
        c.applicationId = r.String("applicationId", c.applicationId);
    });
    ComponentTypes::Register<FormGameMenu>("FormGameMenu",
                                           [](FormGameMenu& c, const FieldReader& r) {
                                               // Three separate anchors; the coins they go with
                                               // come as a list below, in file order.
                                               Obj(r, "posStart", c.posStart);
                                               Obj(r, "posMid", c.posMid);
                                               Obj(r, "posEnd", c.posEnd);
                                               r.Component("textCoin", c.textCoin);
                                               List(r, "listCoin", c.listCoin);
                                           });
}

}  // namespace vel
