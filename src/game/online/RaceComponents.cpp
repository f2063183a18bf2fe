// Scene-file readers for the race dialogs, the race panel and the race controller.
#include "game/online/RaceComponents.hpp"

#include "game/online/ButtonRoom.hpp"
#include "game/online/MessageFindOpponent.hpp"
#include "game/online/MessageNetwork.hpp"
#include "game/online/MessageResultOnline.hpp"
#include "game/online/MessageRoom.hpp"
#include "game/online/MultiplayerRanking.hpp"
#include "game/online/NetworkMagnager.hpp"
#include "game/online/RaceDialogs.hpp"
#include "game/online/RivalDisplay.hpp"
#include "game/online/RunEffectViewEnemy.hpp"
#include "game/online/SendViewEnemyNew.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollList.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

using vel::FieldReader;

void Texts(const FieldReader& r, const char* key, std::vector<std::string>& out) {
    if (!r.Has(key)) return;
    std::vector<std::string> v = r.Strings(key);
    if (v.empty()) r.Fail(key, "expected at least one text");
    out = std::move(v);
}

}  // namespace

void RegisterRaceComponents() {
    if (vel::ComponentTypes::Has("NetworkMagnager")) return;
    if (!vel::ComponentTypes::Has("InputField")) {
        vel::ComponentTypes::Register<vel::InputField>(
            "InputField",
            vel::Fields<vel::InputField>(
                &vel::InputField::textComponent, "textComponent", &vel::InputField::placeholder,
                "placeholder", &vel::InputField::characterLimit, "characterLimit",
                &vel::InputField::interactable, "interactable", &vel::InputField::color, "color"));
    }
    if (!vel::ComponentTypes::Has("ScrollList")) {
        vel::ComponentTypes::Register<vel::ScrollList>(
            "ScrollList", vel::Fields<vel::ScrollList>(&vel::ScrollList::content, "content",
                                                       &vel::ScrollList::spacing, "spacing",
                                                       &vel::ScrollList::padding, "padding"));
    }
    vel::ComponentTypes::Register<NetworkMagnager>(
        "NetworkMagnager",
        vel::Fields<NetworkMagnager>(&NetworkMagnager::messageFindBox, "messageFindBox",
                                     &NetworkMagnager::imageShowLive, "imageShowLive",
                                     &NetworkMagnager::cameraRender, "cameraRender",
                                     &NetworkMagnager::gameVersion, "gameVersion"));
    vel::ComponentTypes::Register<SendViewEnemyNew>(
        "SendViewEnemyNew",
        vel::Fields<SendViewEnemyNew>(&SendViewEnemyNew::widthImage, "widthImage",
                                      &SendViewEnemyNew::heighImage, "heighImage",
                                      &SendViewEnemyNew::maxPing, "maxPing",
                                      &SendViewEnemyNew::quality, "quality")
            .Then([](SendViewEnemyNew& c, const vel::FieldReader& r) {
                if (c.widthImage < 1 || c.heighImage < 1 || c.widthImage > 512 ||
                    c.heighImage > 512)
                    r.Fail("widthImage", "picture size must be 1 to 512 pixels a side");
                if (c.quality < 1 || c.quality > 100) r.Fail("quality", "expected 1 to 100");
            }));
    vel::ComponentTypes::Register<RunEffectViewEnemy>(
        "RunEffectViewEnemy",
        vel::Fields<RunEffectViewEnemy>(
            &RunEffectViewEnemy::textMessage, "textMessage", &RunEffectViewEnemy::colorWin,
            "colorWin", &RunEffectViewEnemy::colorLose, "colorLose",
            &RunEffectViewEnemy::avatarEnemy, "avatarEnemy", &RunEffectViewEnemy::imageCheck,
            "imageCheck", &RunEffectViewEnemy::imageLoading, "imageLoading",
            &RunEffectViewEnemy::myAni, "myAni", &RunEffectViewEnemy::backgroundResult,
            "backgroundResult", &RunEffectViewEnemy::timeShowResult, "timeShowResult")
            .Then([](RunEffectViewEnemy& c, const vel::FieldReader& r) {
                Texts(r, "playWinXTimes", c.playWinXTimes);
                if (r.Has("audioEffect")) {
                    vel::SoundBank bank;
                    if (!bank.LoadFile(vel::DataDir() / "audio" / "sounds.json"))
                        r.Fail("audioEffect", bank.lastError());
                    c.audioEffect = bank.Get(r.String("audioEffect"));
                }
            }));
    vel::ComponentTypes::Register<MessageFindOpponent>(
        "MessageFindOpponent",
        vel::Fields<MessageFindOpponent>(
            &MessageFindOpponent::myAvatar, "myAvatar", &MessageFindOpponent::enemyAvatar,
            "enemyAvatar", &MessageFindOpponent::iconLoading, "iconLoading",
            &MessageFindOpponent::numLoading, "numLoading", &MessageFindOpponent::butClose,
            "butClose", &MessageFindOpponent::textMessage, "textMessage",
            &MessageFindOpponent::textNoService, "textNoService",
            &MessageFindOpponent::textUnreachable, "textUnreachable",
            &MessageFindOpponent::maxConnectChecks, "maxConnectChecks"));
    vel::ComponentTypes::Register<MessageNetwork>(
        "MessageNetwork",
        vel::Fields<MessageNetwork>(
            &MessageNetwork::inputNamePlay, "inputNamePlay", &MessageNetwork::inputNameRoom,
            "inputNameRoom", &MessageNetwork::contentListRoom, "contentListRoom",
            &MessageNetwork::contentFullA, "contentFullA", &MessageNetwork::loadingTextA,
            "loadingTextA", &MessageNetwork::quickMessageBox, "quickMessageBox",
            &MessageNetwork::textContentMessage, "textContentMessage",
            &MessageNetwork::panelNetwork, "panelNetwork", &MessageNetwork::panelRanking,
            "panelRanking", &MessageNetwork::roomBox, "roomBox", &MessageNetwork::ranking,
            "ranking", &MessageNetwork::contentRanking, "contentRanking",
            &MessageNetwork::loadingRanking, "loadingRanking", &MessageNetwork::butCreateRoom,
            "butCreateRoom", &MessageNetwork::butJoinRandom, "butJoinRandom",
            &MessageNetwork::butClose, "butClose", &MessageNetwork::butNetwork, "butNetwork",
            &MessageNetwork::butRanking, "butRanking", &MessageNetwork::timeRefresh, "timeRefresh",
            &MessageNetwork::maxRoomsShown, "maxRoomsShown"));
    vel::ComponentTypes::Register<MessageRoom>(
        "MessageRoom",
        vel::Fields<MessageRoom>(&MessageRoom::textTitleMessage, "textTitleMessage",
                                 &MessageRoom::nameCompetitor, "nameCompetitor",
                                 &MessageRoom::butKick, "butKick", &MessageRoom::butStart,
                                 "butStart", &MessageRoom::butClose, "butClose"));
    vel::ComponentTypes::Register<ButtonRoom>(
        "ButtonRoom", vel::Fields<ButtonRoom>(&ButtonRoom::nameRoom, "nameRoom",
                                              &ButtonRoom::networkManagerBox, "networkManagerBox"));
    vel::ComponentTypes::Register<MessageResultOnline>(
        "MessageResultOnline",
        vel::Fields<MessageResultOnline>(&MessageResultOnline::textOkay, "textOkay",
                                         &MessageResultOnline::butOkay, "butOkay")
            .Then([](MessageResultOnline& c, const vel::FieldReader& r) {
                Texts(r, "playBonusButton", c.playBonusButton);
            }));
    vel::ComponentTypes::Register<RivalDisplay>(
        "RivalDisplay", vel::Fields<RivalDisplay>(&RivalDisplay::maxTime, "maxTime")
                            .Then([](RivalDisplay& c, const vel::FieldReader& r) {
                                Texts(r, "playHighScore", c.playHighScore);
                            }));
    vel::ComponentTypes::Register<RaceDialogs>(
        "RaceDialogs", vel::Fields<RaceDialogs>(&RaceDialogs::sortingOrder, "sortingOrder",
                                                &RaceDialogs::onlineButton, "onlineButton")
                           .Then([](RaceDialogs& c, const vel::FieldReader& r) {
                               if (r.Has("files")) c.files = r.Strings("files");
                           }));
}

}  // namespace vel
