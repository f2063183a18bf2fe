// Scene-file readers of the run's end pages and dialogs (data/ui/run_over.json).
//
// Object and text fields take "@path" references under their own names; lists take
// ["@...", ...]; colours [r, g, b, a] or "#rrggbb". ButtonCall: "call" (an operation of
// the target) and "target" (the page or dialog). TextGradient: "GradientType" (0 or 1),
// "Offset", "StartColor", "EndColor".
#include "game/flow/ButtonCall.hpp"
#include "game/flow/DialogPanel.hpp"
#include "game/flow/FlowComponents.hpp"
#include "game/flow/FormGameMenu.hpp"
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
#include "game/flow/TextGradient.hpp"
#include "game/flow/UpdateCountTime.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

using vel::FieldReader;

}  // namespace

void RegisterOverComponents() {
    using vel::ComponentTypes;
    ComponentTypes::Register<RunOverPages>(
        "RunOverPages", vel::Fields<RunOverPages>(&RunOverPages::file, "file",
                                                  &RunOverPages::sortingOrder, "sortingOrder"));
    ComponentTypes::Register<DialogPanel>(
        "DialogPanel", vel::Fields<DialogPanel>(&DialogPanel::timeClose, "timeClose")
                           .Then([](DialogPanel& c, const vel::FieldReader& r) {
                               if (c.timeClose < 0.0f)
                                   r.Fail("timeClose", "expected 0 or more seconds");
                           }));
    ComponentTypes::Register<ButtonCall>(
        "ButtonCall", vel::Fields<ButtonCall>(&ButtonCall::target, "target")
                          .Then([](ButtonCall& c, const vel::FieldReader& r) {
                              c.call = r.String("call");
                              if (c.call.empty())
                                  r.Fail("call", "expected the name of an operation");
                          }));
    ComponentTypes::Register<TextGradient>(
        "TextGradient",
        vel::Fields<TextGradient>(
            vel::Custom<TextGradient>("GradientType",
                                      [](TextGradient& c, const FieldReader& r) {
                                          const int type = r.Int("GradientType", 0);
                                          if (type != 0 && type != 1)
                                              r.Fail("GradientType",
                                                     "expected 0 (vertical) or 1 (horizontal)");
                                          c.GradientType = static_cast<TextGradient::Type>(type);
                                      }),
            &TextGradient::Offset, "Offset", &TextGradient::StartColor, "StartColor",
            &TextGradient::EndColor, "EndColor"));
    ComponentTypes::Register<MessageSaveMe>(
        "MessageSaveMe",
        vel::Fields<MessageSaveMe>(
            &MessageSaveMe::iconCooldown, "iconCooldown", &MessageSaveMe::textCooldown,
            "textCooldown", &MessageSaveMe::textKey, "textKey", &MessageSaveMe::totalTextKey,
            "totalTextKey", &MessageSaveMe::textSaveMe, "textSaveMe",
            &MessageSaveMe::colorTextCooldownDefault, "colorTextCooldownDefault",
            &MessageSaveMe::colorTextCoolDown, "colorTextCoolDown", &MessageSaveMe::timeCooldown,
            "timeCooldown")
            .Then([](MessageSaveMe& c, const vel::FieldReader& r) {
                if (c.timeCooldown < 1) r.Fail("timeCooldown", "expected 1 or more seconds");
            }));
    ComponentTypes::Register<MessageBuyKeys>("MessageBuyKeys", {});
    ComponentTypes::Register<MessageBonusFirst>("MessageBonusFirst", {});
    ComponentTypes::Register<MessagePauseGame>(
        "MessagePauseGame",
        vel::Fields<MessagePauseGame>(&MessagePauseGame::countTimeResume, "countTimeResume",
                                      &MessagePauseGame::effectCount, "effectCount",
                                      &MessagePauseGame::butShareVideo, "butShareVideo",
                                      &MessagePauseGame::textButUpVideo, "textButUpVideo"));
    ComponentTypes::Register<MessageTimeCount>(
        "MessageTimeCount",
        vel::Fields<MessageTimeCount>(&MessageTimeCount::effectTimeShow, "effectTimeShow",
                                      &MessageTimeCount::pointShow, "pointShow",
                                      &MessageTimeCount::numberBegin, "numberBegin",
                                      &MessageTimeCount::textStartIn, "textStartIn",
                                      &MessageTimeCount::startInText, "startInText")
            .Then([](MessageTimeCount& c, const vel::FieldReader& r) {
                if (c.numberBegin < 1) r.Fail("numberBegin", "expected 1 or more");
            }));
    ComponentTypes::Register<UpdateCountTime>(
        "UpdateCountTime", vel::Fields<UpdateCountTime>(&UpdateCountTime::parentMe, "parentMe",
                                                        &UpdateCountTime::timeBegin, "timeBegin",
                                                        &UpdateCountTime::myText, "myText"));
    ComponentTypes::Register<PageHighScore>(
        "PageHighScore",
        vel::Fields<PageHighScore>(
            &PageHighScore::textHighScore, "textHighScore", &PageHighScore::pointBeginHero,
            "pointBeginHero", &PageHighScore::pointShowHero, "pointShowHero",
            &PageHighScore::angleBeginHero, "angleBeginHero", &PageHighScore::speedMove,
            "speedMove", &PageHighScore::textTitleHighScore, "textTitleHighScore",
            &PageHighScore::textTapToContinue, "textTapToContinue"));
    ComponentTypes::Register<PageAchievement>(
        "PageAchievement",
        vel::Fields<PageAchievement>(
            &PageAchievement::textKey, "textKey", &PageAchievement::textCoin, "textCoin",
            &PageAchievement::textScore, "textScore", &PageAchievement::textHighScore,
            "textHighScore", &PageAchievement::textHighCoin, "textHighCoin",
            &PageAchievement::textX1Coin, "textX1Coin", &PageAchievement::textX3Coin, "textX3Coin",
            &PageAchievement::textHighX3Coin, "textHighX3Coin", &PageAchievement::doubleCoin,
            "doubleCoin", &PageAchievement::btnCollect, "btnCollect", &PageAchievement::btnX2Coin,
            "btnX2Coin", &PageAchievement::btnBot, "btnBot", &PageAchievement::x3CoinSuccess,
            "x3CoinSuccess", &PageAchievement::pointShowHero, "pointShowHero",
            &PageAchievement::scaleShowHero, "scaleShowHero", &PageAchievement::popBigReWard,
            "popBigReWard", &PageAchievement::btnBigReward, "btnBigReward",
            &PageAchievement::effectBigReward, "effectBigReward",
            &PageAchievement::listCountBigReward, "listCountBigReward", &PageAchievement::effcoin,
            "effcoin", &PageAchievement::posStartEffCoin1, "posStartEffCoin1",
            &PageAchievement::posStartEffCoin3, "posStartEffCoin3",
            &PageAchievement::posStartEffCoinBonus, "posStartEffCoinBonus",
            &PageAchievement::posEndEffCoin, "posEndEffCoin", &PageAchievement::popRate, "popRate",
            &PageAchievement::colorBlinkCoinA, "colorBlinkCoinA", &PageAchievement::colorBlinkCoinB,
            "colorBlinkCoinB", &PageAchievement::colorBlinkTextA, "colorBlinkTextA",
            &PageAchievement::colorBlinkTextB, "colorBlinkTextB"));
    ComponentTypes::Register<MessageFreeCoin>(
        "MessageFreeCoin",
        vel::Fields<MessageFreeCoin>(
            &MessageFreeCoin::checkPopBigReward, "checkPopBigReward",
            &MessageFreeCoin::checkMinReward, "checkMinReward", &MessageFreeCoin::pageAchievement,
            "pageAchievement", &MessageFreeCoin::pageShopItems, "pageShopItems",
            &MessageFreeCoin::pageMainGame, "pageMainGame", &MessageFreeCoin::btnCollect,
            "btnCollect", &MessageFreeCoin::countPlay, "countPlay"));
    ComponentTypes::Register<MessageRate>(
        "MessageRate", vel::Fields<MessageRate>(
                           &MessageRate::textDes, "textDes", &MessageRate::iconHand, "iconHand",
                           &MessageRate::startRate, "startRate", &MessageRate::checkAchievement,
                           "checkAchievement", &MessageRate::storeLink, "storeLink",
                           &MessageRate::applicationId, "applicationId"));
    ComponentTypes::Register<FormGameMenu>(
        "FormGameMenu", vel::Fields<FormGameMenu>(
                            &FormGameMenu::posStart, "posStart", &FormGameMenu::posMid, "posMid",
                            &FormGameMenu::posEnd, "posEnd", &FormGameMenu::textCoin, "textCoin",
                            &FormGameMenu::listCoin, "listCoin"));
}

}  // namespace vel
