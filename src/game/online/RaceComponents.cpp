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
#include "platform/core/SceneData.hpp"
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

// Teaches the scene loader to fill the race components from scene files. Each component type is
// registered under the name used in the files, with a lambda that copies keys from a FieldReader
// into the component's public fields. Plain values pass the field's current value as the fallback,
// so the defaults in the class stay in force for keys a file leaves out. References go through Obj
// and texts per language through Texts, while values out of range are reported through the
// reader's Fail. Registration has to happen before a file naming these types is loaded, which
// includes the layouts RaceDialogs loads in Awake.
void Texts(const FieldReader& r, const char* key, std::vector<std::string>& out) {
    // A missing key and an empty list differ: without the key the component keeps the texts it was
    // built with, while a key with no entries is reported below.
    if (!r.Has(key)) return;
    std::vector<std::string> v = r.Strings(key);
    if (v.empty()) r.Fail(key, "expected at least one text");
    // The list is replaced as a whole, never merged by index: a default of five texts and a file
    // giving two leaves two.
    out = std::move(v);
}

// Lets every reference field use the same call, whatever it points to. T is deduced from the
// field, so changing a field's pointer type also changes which kind of target is looked up, with
// no edit in the readers.
template <class T>
void Obj(const FieldReader& r, const char* key, T*& field) {
    // A GameObject is not a component, so it needs the callback form. The choice is made at
    // compile time, and the branch not taken is never instantiated for that T. The lambda's
    // reference is bound to the component's own pointer, not to a local copy, so the result lands
    // in the component itself.
    if constexpr (std::is_same_v<T, vel::GameObject>)
        r.Object(key, [&field](vel::GameObject* g) { field = g; });
    else
        r.Component(key, field);
}

}  // namespace

void RegisterRaceComponents() {
    // One name stands for the whole set, which is what makes a second call harmless. Registering
    // "NetworkMagnager" elsewhere beforehand would therefore skip every reader below, not just
    // that one.
    if (vel::ComponentTypes::Has("NetworkMagnager")) return;
    // InputField and ScrollList are general controls that other code may already have registered,
    // so each has its own check and an existing reader stays in force.
    if (!vel::ComponentTypes::Has("InputField")) {
        vel::ComponentTypes::Register<vel::InputField>(
            "InputField", [](vel::InputField& c, const FieldReader& r) {
                r.Component("textComponent", c.textComponent);
                r.Component("placeholder", c.placeholder);
                c.characterLimit = r.Int("characterLimit", c.characterLimit);
                c.interactable = r.Bool("interactable", c.interactable);
                c.color = r.Color("color", c.color);
            });
    }
    if (!vel::ComponentTypes::Has("ScrollList")) {
        vel::ComponentTypes::Register<vel::ScrollList>(
            "ScrollList", [](vel::ScrollList& c, const FieldReader& r) {
                r.Component("content", c.content);
                c.spacing = r.Float("spacing", c.spacing);
                c.padding = r.Float("padding", c.padding);
            });
    }
    // The two sync templates are not read here, as the controller makes them itself when unset. A
    // cameraRender left null is also fine: RaceDialogs::Start then builds one on the main camera.
    vel::ComponentTypes::Register<NetworkMagnager>(
        "NetworkMagnager", [](NetworkMagnager& c, const FieldReader& r) {
            Obj(r, "messageFindBox", c.messageFindBox);
            Obj(r, "imageShowLive", c.imageShowLive);
            Obj(r, "cameraRender", c.cameraRender);
            c.gameVersion = r.String("gameVersion", c.gameVersion);
        });
    vel::ComponentTypes::Register<SendViewEnemyNew>(
        "SendViewEnemyNew", [](SendViewEnemyNew& c, const FieldReader& r) {
            c.widthImage = r.Int("widthImage", c.widthImage);
            c.heighImage = r.Int("heighImage", c.heighImage);
            c.maxPing = r.Int("maxPing", c.maxPing);
            c.quality = r.Int("quality", c.quality);
            // Runs after both sizes are read, so it also covers a side that kept its default. Both
            // limits are inclusive: 512 by 512 passes, 0 or 513 on either side does not. The error
            // is filed under widthImage whichever side is wrong, so a file with width 128 and
            // heighImage 600 is reported there too.
            if (c.widthImage < 1 || c.heighImage < 1 || c.widthImage > 512 || c.heighImage > 512)
                r.Fail("widthImage", "picture size must be 1 to 512 pixels a side");
            if (c.quality < 1 || c.quality > 100) r.Fail("quality", "expected 1 to 100");
        });
    vel::ComponentTypes::Register<RunEffectViewEnemy>(
        "RunEffectViewEnemy", [](RunEffectViewEnemy& c, const FieldReader& r) {
            Obj(r, "textMessage", c.textMessage);
            c.colorWin = r.Color("colorWin", c.colorWin);
            c.colorLose = r.Color("colorLose", c.colorLose);
            Obj(r, "avatarEnemy", c.avatarEnemy);
            Obj(r, "imageCheck", c.imageCheck);
            Obj(r, "imageLoading", c.imageLoading);
            Obj(r, "myAni", c.myAni);
            Obj(r, "backgroundResult", c.backgroundResult);
            c.timeShowResult = r.Float("timeShowResult", c.timeShowResult);
            Texts(r, "playWinXTimes", c.playWinXTimes);
            // The file gives a sound's name, which is looked up in the sound bank. Without the
            // key, audioEffect stays as it was and sounds.json is not opened at all.
            if (r.Has("audioEffect")) {
                vel::SoundBank bank;
                // A bank that cannot be loaded is reported under audioEffect with the bank's own
                // error text, since that key is the reason the file was needed.
                if (!bank.LoadFile(vel::DataDir() / "audio" / "sounds.json"))
                    r.Fail("audioEffect", bank.lastError());
                c.audioEffect = bank.Get(r.String("audioEffect"));
            }
        });
    vel::ComponentTypes::Register<MessageFindOpponent>(
        "MessageFindOpponent", [](MessageFindOpponent& c, const FieldReader& r) {
            Obj(r, "myAvatar", c.myAvatar);
            Obj(r, "enemyAvatar", c.enemyAvatar);
            Obj(r, "iconLoading", c.iconLoading);
            Obj(r, "numLoading", c.numLoading);
            Obj(r, "butClose", c.butClose);
            Obj(r, "textMessage", c.textMessage);
            // These two messages are single strings rather than one text per language, so they
            // bypass Texts and an empty string is accepted.
            c.textNoService = r.String("textNoService", c.textNoService);
            c.textUnreachable = r.String("textUnreachable", c.textUnreachable);
            c.maxConnectChecks = r.Int("maxConnectChecks", c.maxConnectChecks);
        });
    vel::ComponentTypes::Register<MessageNetwork>(
        "MessageNetwork", [](MessageNetwork& c, const FieldReader& r) {
            Obj(r, "inputNamePlay", c.inputNamePlay);
            Obj(r, "inputNameRoom", c.inputNameRoom);
            Obj(r, "contentListRoom", c.contentListRoom);
            Obj(r, "contentFullA", c.contentFullA);
            Obj(r, "loadingTextA", c.loadingTextA);
            Obj(r, "quickMessageBox", c.quickMessageBox);
            Obj(r, "textContentMessage", c.textContentMessage);
            Obj(r, "panelNetwork", c.panelNetwork);
            Obj(r, "panelRanking", c.panelRanking);
            Obj(r, "roomBox", c.roomBox);
            Obj(r, "ranking", c.ranking);
            Obj(r, "contentRanking", c.contentRanking);
            Obj(r, "loadingRanking", c.loadingRanking);
            Obj(r, "butCreateRoom", c.butCreateRoom);
            Obj(r, "butJoinRandom", c.butJoinRandom);
            Obj(r, "butClose", c.butClose);
            Obj(r, "butNetwork", c.butNetwork);
            Obj(r, "butRanking", c.butRanking);
            // The refresh time and the room limit are taken as given, with no range check here.
            c.timeRefresh = r.Float("timeRefresh", c.timeRefresh);
            c.maxRoomsShown = r.Int("maxRoomsShown", c.maxRoomsShown);
        });
    vel::ComponentTypes::Register<MessageRoom>("MessageRoom",
                                               [](MessageRoom& c, const FieldReader& r) {
                                                   Obj(r, "textTitleMessage", c.textTitleMessage);
                                                   Obj(r, "nameCompetitor", c.nameCompetitor);
                                                   Obj(r, "butKick", c.butKick);
                                                   Obj(r, "butStart", c.butStart);
                                                   Obj(r, "butClose", c.butClose);
                                               });
    vel::ComponentTypes::Register<ButtonRoom>("ButtonRoom",
                                              [](ButtonRoom& c, const FieldReader& r) {
                                                  c.nameRoom = r.String("nameRoom", c.nameRoom);
                                                  Obj(r, "networkManagerBox", c.networkManagerBox);
                                              });
    vel::ComponentTypes::Register<MessageResultOnline>(
        "MessageResultOnline", [](MessageResultOnline& c, const FieldReader& r) {
            Obj(r, "textOkay", c.textOkay);
            Obj(r, "butOkay", c.butOkay);
            Texts(r, "playBonusButton", c.playBonusButton);
        });
    // A RaceDialogs object without a RivalDisplay gets one added in Awake with the class defaults,
    // so these keys matter only where a scene file places the component itself.
    vel::ComponentTypes::Register<RivalDisplay>("RivalDisplay",
                                                [](RivalDisplay& c, const FieldReader& r) {
                                                    c.maxTime = r.Int("maxTime", c.maxTime);
                                                    Texts(r, "playHighScore", c.playHighScore);
                                                });
    vel::ComponentTypes::Register<RaceDialogs>(
        "RaceDialogs", [](RaceDialogs& c, const FieldReader& r) {
            // Strings has no fallback argument here, so the key is tested first to keep the
            // default layout list. Unlike in Texts, an empty list is valid: "files": [] loads no
            // dialogs, yet the canvas and the controller are still made.
            if (r.Has("files")) c.files = r.Strings("files");
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
            // Left empty, it makes RaceDialogs::Start skip the button wiring.
            c.onlineButton = r.String("onlineButton", c.onlineButton);
        });
}

}  // namespace vel
