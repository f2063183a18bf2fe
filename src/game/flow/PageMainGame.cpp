// PageMainGame: menu, run start, heads-up buttons, pause, guide, boosters and counters.
#include "game/flow/PageMainGame.hpp"

#include "game/flow/ButtonItemBuy.hpp"
#include "game/flow/FlowHooks.hpp"
#include "game/flow/RelaxedPace.hpp"
#include "game/flow/RunSession.hpp"
#include "game/flow/ShareScore.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/localization/TextLang.hpp"
#include "game/online/LoadListEnemy.hpp"
#include "game/online/RivalDisplay.hpp"
#include "game/runner/CameraController.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/SkisController.hpp"
#include "game/runner/SwipeInput.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SoundCaptions.hpp"
#include "game/track/TerrainController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextCase.hpp"

#include <algorithm>
#include <cctype>
#include <glm/glm.hpp>
#include <map>

namespace vel {
namespace {

// Takes the game from the menu through a short intro into a run and back again. Awake publishes
// the scene references in Modules and binds the buttons, then Start calls ResetGame, which
// rebuilds the menu, track and characters. ClickPlayGame leads to StartMainGame, whose
// SetupCharacterStart begins the intro; Update advances it and finally sets the status to play.
// Modules::statusGame, mesAniStart and the time scale are the shared state that decides which
// steps may act. CheckNoMessageShow tells the input and offer code whether a dialog is in the way.
constexpr const char* kArea = "Menu";
// Points to the page without owning it. Awake fills it, and both OnDestroy and the destructor
// clear it.
PageMainGame* gInstance = nullptr;

// A static inside the function is built on first use, so the table is ready even if texts are set
// during start-up.
std::map<std::string, std::string>& GuideTable() {
    static std::map<std::string, std::string> table;
    return table;
}

// Accepts null, which lets a scene leave out panels without a test at each call.
void Show(vel::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}

// Looks at the whole hierarchy: a dialog that is switched on under a hidden parent does not count
// as shown.
bool Shown(const vel::GameObject* g) {
    return g && g->activeInHierarchy();
}

void SetText(vel::Text* t, const std::string& value) {
    if (t) t->text = value;
}

void Trigger(vel::GameObject* g, const char* trigger) {
    if (!g) return;
    if (auto* a = g->GetComponent<vel::Animator>()) a->SetTrigger(trigger);
}

vel::Text* ChildText(vel::GameObject* g, const char* name) {
    vel::GameObject* c = g ? g->FindChild(name) : nullptr;
    return c ? c->GetComponent<vel::Text>() : nullptr;
}

// The stored pointer can outlast its object, so the liveness test has to come before GetComponent.
// Callers need a single null test for a missing, destroyed or unsuitable object.
EnemyController* ChaserOf(vel::GameObject* g) {
    if (!g || !vel::GameObject::IsAlive(g)) return nullptr;
    return g->GetComponent<EnemyController>();
}

// Capitals for every script, not only ASCII.
std::string Upper(const std::string& s) {
    return vel::ToUpperText(s);
}

}  // namespace

// Tries the most specific source first. For "playSwipeLeft" with a pad in hand it looks up
// "playSwipeLeftPad", then "playSwipeLeft", then the table filled by SetGuideTexts.
std::string GuideText(const std::string& key) {
    // With a pad in hand the guide names the pad's buttons.
    if (vel::Input::lastDevice() == vel::InputDevice::Pad) {
        if (const AllLanguages::Texts* pad = AllLanguages::Find(key + "Pad"))
            return AllLanguages::Get(*pad);
    }
    if (const AllLanguages::Texts* texts = AllLanguages::Find(key))
        return AllLanguages::Get(*texts);
    const auto& table = GuideTable();
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    vel::log::Warn(kArea, "no guide text for {}", key);
    // Returning the key puts something traceable on the screen instead of an empty label.
    return key;
}

// Merges into the table: a repeated key gets the new text and other keys stay. An entry has no
// effect on GuideText while AllLanguages knows the same key, because that lookup comes first.
void SetGuideTexts(std::vector<std::pair<std::string, std::string>> texts) {
    for (auto& [key, text] : texts) GuideTable()[key] = std::move(text);
}

// ============================================================ creation and start

PageMainGame::PageMainGame() {
    RegisterCalls();
}

PageMainGame::PageMainGame(const PageMainGame& other) = default;

PageMainGame::~PageMainGame() {
    // The comparison matters when a second page exists: destroying that one must not clear the
    // slot of the first.
    if (gInstance == this) gInstance = nullptr;
}

PageMainGame* PageMainGame::instance() {
    return gInstance;
}

// Invoke, InvokeRepeating and the button bindings reach methods through these strings, so a
// renamed string has to be changed at its callers too. ClickPlayGame and ResetGame take an
// argument and are bound separately in BindControls.
void PageMainGame::RegisterCalls() {
    if (HasCall("StartMainGame")) return;  // the copy constructor copied the table
    RegisterCall("StartMainGame", &PageMainGame::StartMainGame);
    RegisterCall("EffectAddSkisKeys", &PageMainGame::EffectAddSkisKeys);
    RegisterCall("UpdateNewTotalSkis", &PageMainGame::UpdateNewTotalSkis);
    RegisterCall("UpdateNewTotalKey", &PageMainGame::UpdateNewTotalKey);
    RegisterCall("ShowRateBox", &PageMainGame::ShowRateBox);
    RegisterCall("CheckAvatarEnemy", &PageMainGame::CheckAvatarEnemy);
    RegisterCall("AudoHideChallenge", &PageMainGame::AudoHideChallenge);
    RegisterCall("CheckTapNow", &PageMainGame::CheckTapNow);
    RegisterCall("ButtonPauseGameClick", &PageMainGame::ButtonPauseGameClick);
    RegisterCall("ResumeGame", &PageMainGame::ResumeGame);
    RegisterCall("ReCreateButtonItemBuys", &PageMainGame::ReCreateButtonItemBuys);
    RegisterCall("ChangeAllLanguage", &PageMainGame::ChangeAllLanguage);
    RegisterCall("ButtonRankingClick", &PageMainGame::ButtonRankingClick);
    RegisterCall("ButtonHeroClick", &PageMainGame::ButtonHeroClick);
    RegisterCall("ButtonShopClick", &PageMainGame::ButtonShopClick);
    RegisterCall("ButtonOnlineClick", &PageMainGame::ButtonOnlineClick);
    RegisterCall("ButtonSettingClick", &PageMainGame::ButtonSettingClick);
    RegisterCall("ButtonSkisMenuClick", &PageMainGame::ButtonSkisMenuClick);
    RegisterCall("ButtonKeyMenuClick", &PageMainGame::ButtonKeyMenuClick);
    RegisterCall("ButtonMissionsClick", &PageMainGame::ButtonMissionsClick);
    RegisterCall("ButtonChallengeClick", &PageMainGame::ButtonChallengeClick);
    RegisterCall("ButtonRateClick", &PageMainGame::ButtonRateClick);
    RegisterCall("ButtonShareFacebook", &PageMainGame::ButtonShareFacebook);
    RegisterCall("ShowFreeCoin", &PageMainGame::ShowFreeCoin);
    RegisterCall("ShowBigReward", &PageMainGame::ShowBigReward);
    RegisterCall("ShowPopMoreGame", &PageMainGame::ShowPopMoreGame);
}

// The default copy constructor copies plain pointers, so a cloned page first refers to the same
// objects as its source. This replaces them with their counterparts from the map. A new member
// that points into the page's own scene objects must be added here, or the clone would go on
// changing the source's object.
void PageMainGame::RemapReferences(const vel::CloneMap& map) {
    // Taking the address of each member lets one loop overwrite them in place.
    for (vel::GameObject** g : {&containMainGame,
                                &containHeroConstruct,
                                &containAchievement,
                                &containShopItem,
                                &containHighScore,
                                &containOpenBox,
                                &containUIMenu,
                                &containUIPlay,
                                &containMesItems,
                                &containButtonBuy,
                                &containEffectAddPoint,
                                &panelShowBuyItems,
                                &panelEffectAddPoint,
                                &panelHighScoreNow,
                                &panelViewEnemy,
                                &panelGameGuide,
                                &panelMissions,
                                &panelChallenge,
                                &panelBonus,
                                &panelCrackGlass,
                                &panelFakeCity,
                                &panelBGEffectBonus,
                                &panelTextEffectBonus,
                                &panelTextEffectWinLose,
                                &parentResultOnline,
                                &parSpeedFly,
                                &parReborn,
                                &parSkisCollider,
                                &buttonPause,
                                &freeCoin,
                                &mesSetting,
                                &mesPauseGame,
                                &mesSaveMeBox,
                                &mesNotEnoughKey,
                                &getSkisBox,
                                &getKeysBox,
                                &missionsBox,
                                &challengeBox,
                                &listLanguageBox,
                                &mesCountTime,
                                &rateBox,
                                &shareFBBox,
                                &inviteFBBox,
                                &networkBox,
                                &roomBox,
                                &findOpponentsBox,
                                &bonusFirstBox,
                                &resultOnlineBox,
                                &parentSkis,
                                &parentKey,
                                &createEnemyLeft}) {
        *g = map.Map(*g);
    }
    for (vel::Text** t : {&textTotalSkis, &textTotalKeys, &textSkis, &textKey, &textCoinPlay,
                          &textScorePlay, &textXPointPlay, &textHighScore, &textTotalCoin,
                          &textBestScore, &textNeedKeys, &textTotalKeySave}) {
        *t = map.Map(*t);
    }
    // The reference is essential: a plain copy of the pointer would be remapped and then thrown
    // away.
    for (auto*& t : languageLabels) t = map.Map(t);
    for (auto& b : bindings) b.control = map.Map(b.control);
}

void PageMainGame::Awake() {
    // The first page to wake keeps the slot; a later one does not replace it.
    if (!gInstance) gInstance = this;
    // The swipe lengths follow the sensitivity setting (the recognizer keeps its own
    // editor values).
    if (auto* swipe = SwipeInput::instance()) swipe->UpdateValueSensitivity();

    // This has to be done before Start, since ResetGame writes the coin and score texts through
    // the Modules pointers and not through the members.
    Modules::containMainGame = containMainGame;
    Modules::containHeroConstruct = containHeroConstruct;
    Modules::containAchievement = containAchievement;
    Modules::containShopItem = containShopItem;
    Modules::containHighScore = containHighScore;
    Modules::containOpenBox = containOpenBox;
    Modules::textCoinPlay = textCoinPlay;
    Modules::textScorePlay = textScorePlay;
    Modules::textXPointPlay = textXPointPlay;
    Modules::textHighScore = textHighScore;
    Modules::containMesItems = containMesItems;
    Modules::containButtonBuy = containButtonBuy;
    Modules::containEffectAddPoint = containEffectAddPoint;
    Modules::panelEffectAddPoint = panelEffectAddPoint;
    Modules::panelHighScoreNow = panelHighScoreNow;
    Modules::panelViewEnemy = panelViewEnemy;
    Modules::panelGameGuide = panelGameGuide;
    Modules::panelMissions = panelMissions;
    Modules::panelChallenge = panelChallenge;
    Modules::panelBonus = panelBonus;
    Modules::panelCrackGlass = panelCrackGlass;
    Modules::panelFakeCity = panelFakeCity;
    Modules::panelBGEffectBonus = panelBGEffectBonus;
    Modules::panelTextEffectBonus = panelTextEffectBonus;
    Modules::panelTextEffectWinLose = panelTextEffectWinLose;
    Modules::parentResultOnline = parentResultOnline;
    Modules::parSpeedFly = parSpeedFly;
    Modules::parReborn = parReborn;
    Modules::parSkisCollider = parSkisCollider;
    Modules::mesSaveMeBox = mesSaveMeBox;
    Modules::mesNotEnoughKey = mesNotEnoughKey;
    Modules::bonusFirstBox = bonusFirstBox;
    Modules::resultOnlineBox = resultOnlineBox;

    // Fills the hook when it is still empty, so a text source installed earlier is kept.
    if (!HeroController::guideText) HeroController::guideText = GuideText;
    BindControls();
    ChangeAllLanguage();
}

void PageMainGame::BindControls() {
    for (const Binding& b : bindings) {
        // A binding without a control and a control without a Button end the same way: a warning,
        // and the remaining bindings are still connected.
        auto* button = b.control ? b.control->GetComponent<vel::Button>() : nullptr;
        if (!button) {
            vel::log::Warn(kArea, "binding {}: no button", b.call);
            continue;
        }
        // The listener outlives this loop, so it gets its own copy of the name and does not depend
        // on the binding entry staying in place.
        const std::string call = b.call;
        // These two operations need an argument, which a call by name does not supply. The true
        // given to ClickPlayGame adds the tap sound that an automatic start leaves out.
        if (call == "ClickPlayGame") {
            button->onClick.AddListener([this] { ClickPlayGame(true); });
        } else if (call == "ResetGame") {
            button->onClick.AddListener([this] { ResetGame(false); });
        } else {
            button->onClick.AddListener([this, call] {
                // The name is looked up at the click, so a misspelt binding goes unnoticed at
                // start-up and is reported when somebody presses the button.
                if (!CallByName(call)) vel::log::Warn(kArea, "no page operation {}", call);
            });
        }
    }
}

void PageMainGame::Start() {
    // The first call comes after 2 seconds and then one every 2 seconds. The timer is left running
    // during a run, where EffectAddSkisKeys returns at once because of the status.
    InvokeRepeating("EffectAddSkisKeys", 2.0f, 2.0f);
    ResetGame(false);
}

void PageMainGame::OnDestroy() {
    if (gInstance == this) gInstance = nullptr;
}

vel::Animator* PageMainGame::animator() const {
    return gameObject().GetComponent<vel::Animator>();
}

void PageMainGame::PlayButtonSound() const {
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

// ============================================================ return to the menu

void PageMainGame::ResetGame(bool /*checkShowMoreGame*/) {
    // Calls of a run that was left must not reach into the menu.
    CancelInvoke("CheckAvatarEnemy");
    // SetupCharacterPlay's run may have ended within the 2 seconds that the word panel stays up,
    // so its pending hide call can still be waiting here.
    CancelInvoke("AudoHideChallenge");
    CancelInvoke("ShowRateBox");
    // Stops an intro in progress: Update returns early while this is false, and ClickPlayGame
    // accepts a tap again.
    mesAniStart = false;
    // CheckAvatarEnemy counts its waiting rounds here; a run left midway would otherwise shorten
    // the wait of the next one.
    Runtime = 0;
    // A run left from pause (the home button) must not leave the game frozen.
    vel::Time::setTimeScale(1.0f);
    Show(mesPauseGame, false);
    // Dialogs of the run that was left (continue offer, countdown, bonus) go with it.
    for (vel::GameObject* d : {mesSaveMeBox, mesNotEnoughKey, mesCountTime, bonusFirstBox})
        Show(d, false);

    if (parSpeedFly) {
        if (auto* ps = parSpeedFly->GetComponent<vel::ParticleSystem>()) ps->Stop();
    }
    Show(freeCoin, false);
    Show(rateBox, false);
    Show(containUIMenu, true);
    Show(containUIPlay, false);
    SetText(Modules::textCoinPlay, "0");
    SetText(Modules::textScorePlay, TerrainController::FormatScore(0.0f));
    Modules::PlayAudioClipLoop(Modules::audioBackgrond, &gameObject());
    if (vel::Animator* a = animator()) {
        a->setEnabled(true);
        // A TriPlay that was set but not yet consumed could send the animator straight out of the
        // menu again. ClickPlayGame clears TriReset for the same reason.
        a->ResetTrigger("TriPlay");
        a->SetTrigger("TriReset");
    }
    Show(containMainGame, true);
    for (vel::GameObject* page : {containHeroConstruct, containAchievement, containShopItem,
                                  containHighScore, containOpenBox})
        Show(page, false);
    // The daily mission and word: their heads-up panels go with the run, and their
    // controllers fetch again while nothing is active.
    Show(panelMissions, false);
    Show(panelChallenge, false);
    // The hook is optional, so the menu also works when no daily controller has registered itself.
    if (FlowHooks::dailyStartShowMessage) FlowHooks::dailyStartShowMessage(false);
    SetText(textTotalSkis, std::to_string(Modules::totalSkis));
    SetText(textTotalKeys, std::to_string(Modules::totalKey));
    SetText(textTotalCoin, std::to_string(Modules::totalCoin));
    SetText(textBestScore, TerrainController::FormatScore(Modules::totalScore));

    Modules::ResetGame();

    RunSession::PrepareRun();
    if (TerrainController* track = TerrainController::current()) track->ResetTerrain();
    if (CameraController* cam = CameraController::Main()) cam->CallStart();
    CreateCharacters();
    // This comes last because a pending automatic start begins the run from here, and that needs
    // the hero and the chaser just created.
    CheckTapNow();
}

void PageMainGame::CreateCharacters() {
    // The character may already have been destroyed elsewhere, so the pointer is tested for life
    // before Destroy.
    if (Modules::mainCharacter && vel::GameObject::IsAlive(Modules::mainCharacter))
        vel::Destroy(Modules::mainCharacter);
    // Cleared at once, so that if no model is found below, MainHero's users do not meet the old
    // character through this pointer.
    Modules::mainCharacter = nullptr;
    if (ChaserOf(createEnemyLeft)) vel::Destroy(createEnemyLeft);
    createEnemyLeft = nullptr;
    // Without a container the parent is null and the characters are created outside this page's
    // hierarchy.
    vel::Transform* parent = containMainGame ? &containMainGame->transform() : nullptr;

    vel::GameObject* model = nullptr;
    for (vel::GameObject* g : *Modules::listHeroUse) {
        auto* h = g ? g->GetComponent<HeroController>() : nullptr;
        // The loop runs on after a match, so if two entries share an id the later one is used.
        if (h && h->idHero == Modules::codeHeroUse) model = g;
    }
    if (!model && !Modules::listHeroUse->empty()) {
        vel::log::Warn(kArea, "no character {}; showing the first one", Modules::codeHeroUse);
        // The first entry may itself be null, which is why the model is tested once more before it
        // is cloned.
        model = Modules::listHeroUse->front();
    }
    if (!model) {
        vel::log::Error(kArea, "no character models; the run has no hero");
    } else {
        vel::GameObject* hero = vel::Instantiate(*model, parent);
        // This position is also where the intro ends: SetupCharacterStart reads it back as the
        // hero's target before moving him away.
        hero->transform().setPosition({0.0f, Modules::pointHeroTerrain, 0.0f});
        hero->transform().setEulerAngles(glm::vec3(0.0f));
        Modules::mainCharacter = hero;
        HeroController* hc = hero->GetComponent<HeroController>();
        hc->CallAniMenu(hc->aniIdleMenu, 1.0f, true);
        for (vel::GameObject* g : *Modules::listSkisUse) {
            auto* s = g ? g->GetComponent<SkisController>() : nullptr;
            if (s && s->idSkis == Modules::codeSkisUse) hc->mySkis = g;
        }
        if (!hc->mySkis) {
            vel::log::Warn(kArea, "no board {}; the hero rides none", Modules::codeSkisUse);
        } else {
            // The menu pose stands on the board.
            Modules::SetModelUseItem(hero, hc->codeBody, hc->mySkis, "Skis", true);
        }
        // The callback asks for the current hero on each call instead of capturing this one, so it
        // stays valid after the next reset replaces him. Without a hero it reports a ground height
        // of 0.
        if (TerrainController* track = TerrainController::current())
            track->getGroundNear = [] {
                HeroController* h = MainHero();
                return h ? h->GetGroundNear() : 0.0f;
            };
    }
    if (enemyLeft) {
        // The member enemyLeft serves as a template and createEnemyLeft is the clone that later
        // steps move. The clone is switched on explicitly, so the template may be kept inactive.
        createEnemyLeft = vel::Instantiate(*enemyLeft, parent);
        createEnemyLeft->SetActive(true);
        createEnemyLeft->transform().setPosition(pointStartEnemyLeft);
        if (EnemyController* e = ChaserOf(createEnemyLeft)) e->CallAniMenu(e->aniIdleStart, 1.0f);
    }
}

void PageMainGame::CheckTapNow() {
    if (Modules::autoTapPlay) {
        // The request is used up before the run starts; left set, it would start another run at
        // each return to the menu.
        Modules::autoTapPlay = false;
        ClickPlayGame(false);
        return;
    }
    // The offer needs a use count of 5 or more, as 4 still fails the test, and a "savegame" value
    // of 0. The second of delay lets the menu appear first.
    if (Modules::totalUseGame > 4 && vel::PrefsStore::GetInt("savegame", 0) == 0)
        Invoke("ShowRateBox", 1.0f);
}

void PageMainGame::ShowRateBox() {
    // A second has passed since CheckTapNow asked for this. The player may have started a run or
    // opened a dialog meanwhile, so the conditions are tested now and not at the request.
    if (Modules::statusGame == StatusGame::menu && Shown(containMainGame) && Shown(containUIMenu) &&
        CheckNoMessageShow())
        ButtonRateClick();
}

// ============================================================ run start

void PageMainGame::ClickPlayGame(bool playAudio) {
    // A second tap while the start animation runs starts nothing more.
    if (Modules::statusGame != StatusGame::menu || mesAniStart) return;
    RunSession::OnTap();
    if (playAudio) Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    Modules::PlayAudioClipFree(Modules::audioPoStart, false);
    // The chaser's shout is a warning: he starts right behind the runner.
    if (EnemyController* chaser = EnemyController::Main())
        SoundCaptions::Warn("chaser", chaser->transform().position());
    // With an animator this method only fires TriPlay: the status stays at menu until
    // StartMainGame is called.
    if (vel::Animator* a = animator()) {
        a->setEnabled(true);
        a->ResetTrigger("TriReset");
        a->SetTrigger("TriPlay");
    } else {
        // Without a menu animation the run starts at once.
        StartMainGame();
    }
    Show(rateBox, false);
    Show(containUIMenu, false);
}

void PageMainGame::StartMainGame() {
    // Leaving the menu status here makes a repeated call return, so the intro cannot be set up
    // twice for one run.
    if (Modules::statusGame != StatusGame::menu) return;
    Modules::statusGame = StatusGame::start;
    SetupCharacterStart();
}

void PageMainGame::SetupCharacterStart() {
    Modules::PlayAudioClipFree(Modules::audioSurprise, false);
    HeroController* hero = MainHero();
    // Without a hero this stays 0, so Update finds the intro already over and goes straight on to
    // play.
    timeAniStart = 0.0f;
    runTimeAniStart = 0.0f;
    mesAniStart = true;
    if (hero) {
        vel::GameObject& g = hero->gameObject();
        // CreateCharacters put the board under him for the menu pose; the intro is acted on foot.
        Modules::RemoveModelUseItem(&g, "Skis");
        // The target has to be read before the next line moves him. Read afterwards, it would
        // equal the show point and he would not walk at all.
        pointHeroTarget = g.transform().position();
        // Only x and z come from pointShowHero; the height is the terrain height used when he was
        // created, so he walks on level ground.
        g.transform().setPosition({pointShowHero.x, Modules::pointHeroTerrain, pointShowHero.z});
        g.transform().setEulerAngles(glm::vec3(0.0f));
        for (vel::GameObject* o : hero->listObjectHide)
            if (o) o->SetActive(false);
        // The return value sets the length of the intro: Update adds up frame times until it
        // reaches this number.
        timeAniStart = hero->CallAniMenu(hero->aniOhNoMenu, 1.0f, false);
    }
    if (EnemyController* e = ChaserOf(createEnemyLeft)) {
        e->CallAniMenu(e->aniRun, 1.0f);
        // He heads for his own x and his near z at his present height, so the approach is purely
        // horizontal.
        pointEnemyLeftTarget = {e->pointX, e->transform().position().y, e->pointZNear};
    }
}

// Update calls this after the status has become play. The two characters are handled separately,
// so a missing hero does not keep the chaser from restarting.
void PageMainGame::SetupCharacterPlay() {
    if (HeroController* hero = MainHero()) {
        hero->SetupShowMenu(0);
        hero->ReStart();
    }
    if (EnemyController* e = ChaserOf(createEnemyLeft)) e->ReStart(false);
}

// ============================================================ per-frame step

void PageMainGame::Update() {
    // Keys and the pad steer while the run is in play with nothing over it; otherwise
    // they move the focus of the menus and dialogs.
    vel::Input::SetSteering(Modules::statusGame == StatusGame::play &&
                            vel::Time::timeScale() != 0.0f && CheckNoMessageShow());
    if (vel::Time::timeScale() == 0.0f) {
        // A swipe begun before the pause is dropped; otherwise its stored points would join the
        // first touch after resuming.
        if (SwipeInput* swipe = SwipeInput::instance()) {
            swipe->firstSwipe = false;
            swipe->oldSwipe.clear();
        }
        // The pause dialog and its countdown take the back key while time stands still;
        // a scene without the dialog resumes at once.
        if (vel::Input::backPressed() && Modules::statusGame == StatusGame::play && !mesPauseGame)
            ResumeGame();
        // Leaving here also holds the intro still while the time scale is zero.
        return;
    }
    // A press that counts as both pause and back is left to the branch below, so the pause
    // button's action does not run twice in one frame.
    if (vel::Input::pausePressed() && !vel::Input::backPressed() &&
        Modules::statusGame == StatusGame::play && CheckNoMessageShow())
        ButtonPauseGameClick();
    // During play with a clear screen, back pauses. In the menu it closes open dialogs, and during
    // the intro it does nothing.
    if (vel::Input::backPressed()) {
        if (Modules::statusGame == StatusGame::play && CheckNoMessageShow())
            ButtonPauseGameClick();
        else if (Modules::statusGame == StatusGame::menu && !CheckNoMessageShow())
            HintAllMessageBox();
    }
    if (!mesAniStart) return;

    HeroController* hero = MainHero();
    // The intro lasts as long as the hero's animation, not until he arrives, so he may reach his
    // target early and wait there.
    if (runTimeAniStart < timeAniStart) {
        const float step = speedAniStart * vel::Time::deltaTime();
        auto toward = [step](vel::Transform& t, const glm::vec3& target) {
            const glm::vec3 p = t.position();
            const glm::vec3 d = target - p;
            const float len = glm::length(d);
            // The last step lands on the target instead of passing it, and the length test avoids
            // dividing by zero. With a step of 0.1 and 0.35 left, three moves leave 0.05 and the
            // fourth sets the target itself.
            t.setPosition(len <= step || len == 0.0f ? target : p + d / len * step);
        };
        if (hero) toward(hero->transform(), pointHeroTarget);
        if (EnemyController* e = ChaserOf(createEnemyLeft))
            toward(e->transform(), pointEnemyLeftTarget);
        runTimeAniStart += vel::Time::deltaTime();
        return;
    }

    // The run begins.
    mesAniStart = false;
    // Time may run out before the walk does, so he is put exactly on his starting place.
    if (hero) hero->transform().setPosition(pointHeroTarget);
    Modules::statusGame = StatusGame::play;
    Show(containUIPlay, true);
    // In a race the button would do nothing, since ButtonPauseGameClick refuses to pause one.
    Show(buttonPause, !Modules::startViewOnline);
    // The daily run is the same contest for everyone: no boosters.
    if (!RunSession::daily()) CreateButtonItemBuys();
    SetupCharacterPlay();
    RelaxedPace::OnRunStart();
    // ResetGame cancels this call by the same name, so a run left within the second does not open
    // the rival panel over the menu.
    Invoke("CheckAvatarEnemy", 1.0f);
    // In a race the rival panel shows the other player's live picture.
    if (Modules::startViewOnline) {
        if (auto* rival = RivalDisplay::Current()) rival->Invoke("CheckAvatarEnemy", 1.0f);
    }
    if (Modules::gameGuide == "YES") {
        if (Modules::startViewOnline) {
            // A race is never a tutorial; the guide waits for the next solo run.
            Modules::gameGuide = "NO";
            return;
        }
        // Keeps the head start from being used while the guide is teaching the first moves.
        Modules::SetAllowHoverbike(false);
        Show(panelGameGuide, true);
        SetText(ChildText(panelGameGuide, "TextGuide"), GuideText("playSwipeLeft"));
        Modules::distanceEnemy = 2;
    } else {
        // The guide and these panels are alternatives: a guided run starts without the mission
        // display.
        ShowMissionsChallenge();
    }
}

void PageMainGame::ShowMissionsChallenge() {
    if (!Modules::dataMissionsUse.empty()) {
        // The values are refreshed before the panel appears, so it does not open with the numbers
        // of an earlier run.
        Modules::UpdateValueMissions();
        Show(panelMissions, true);
    }
    if (!Modules::dataChallengeUse.empty()) {
        Modules::UpdateValueChallenge();
        Show(panelChallenge, true);
        // The word panel is hidden again after 2 seconds. The missions panel gets no such timer
        // here and is taken down by ResetGame.
        Invoke("AudoHideChallenge", 2.0f);
    }
}

void PageMainGame::AudoHideChallenge() {
    Show(panelChallenge, false);
}

// ============================================================ booster buttons

void PageMainGame::CreateButtonItemBuys() {
    const float heightHeadStart = 0.0f;
    // The second slot is used only when the first is taken. With 2 head starts and 1 score booster
    // the buttons sit at 0 and 120; with no head start the booster moves to 0.
    const float heightScoreBooster = Modules::totalHeadStart >= 1 ? 120.0f : 0.0f;
    if (Modules::totalHeadStart >= 1)
        CallButtonItemBuy(0.0f, heightHeadStart, Modules::iconHeadStart, Modules::totalHeadStart,
                          "headStart");
    if (Modules::totalScoreBooster >= 1)
        CallButtonItemBuy(0.0f, heightScoreBooster, Modules::iconScoreBooster,
                          Modules::totalScoreBooster, "scoreBooster");
    // The head start stays locked until the runner finds open sky above it.
    Modules::SetAllowHoverbike(false);
}

// The counts decide both which buttons exist and where they sit, so the row is rebuilt as a whole
// instead of being adjusted.
void PageMainGame::ReCreateButtonItemBuys() {
    if (containButtonBuy) {
        // The old buttons must go, or the new ones would be laid over them in the same slots.
        for (const auto& child : containButtonBuy->children()) vel::Destroy(child.get());
    }
    CreateButtonItemBuys();
}

void PageMainGame::CallButtonItemBuy(float pointX, float pointY, const SpritePtr& iconButton,
                                     int totalTime, const std::string& codeItem) {
    // Both the template and the holder are needed; without either one the run goes on without this
    // booster.
    if (!panelShowBuyItems || !containButtonBuy) {
        vel::log::Warn(kArea, "no booster button template or holder; {} not offered", codeItem);
        return;
    }
    vel::GameObject* b = vel::Instantiate(*panelShowBuyItems, &containButtonBuy->transform());
    // Whatever is not "headStart" gets the score booster's name, so a third kind of item would
    // need its own case here.
    b->setName(codeItem == "headStart" ? "ButtonHeadStart" : "ButtonScoreBooster");
    b->SetActive(true);
    if (auto* rt = b->GetComponent<vel::RectTransform>()) rt->anchoredPosition = {pointX, pointY};
    auto* item = b->GetComponent<ButtonItemBuy>();
    // The template may come without this component; it is then added, so the settings below have
    // somewhere to go.
    if (!item) item = b->AddComponent<ButtonItemBuy>();
    item->codeItem = codeItem;
    item->slotY = pointY;
    if (vel::GameObject* icon = b->FindChild("Icon")) {
        auto* img = icon->GetComponent<vel::Image>();
        // If no icon was supplied, the picture that came with the template stays.
        if (img && iconButton) img->sprite = iconButton;
    }
    item->SetNumber(totalTime);
    // Only head starts wait for open sky; one made while the lock holds shows it at once.
    item->SetLocked(codeItem == "headStart" && !Modules::allowUseHoverbike);
    if (auto* button = b->GetComponent<vel::Button>())
        button->onClick.AddListener([item] { item->ClickButton(); });
    Trigger(b, "TriOpen");
}

// ============================================================ rival panel

void PageMainGame::CheckAvatarEnemy() {
    // Asks once a second until a rival score is present or the limit is reached. If maxTime were
    // 3, the calls 1, 2 and 3 seconds into the run would wait and the one at 4 seconds would show
    // the panel without a rival.
    if (!Modules::fbHighScore.empty() || Runtime >= maxTime) {
        // Cleared here so that the next run has its full waiting time again.
        Runtime = 0;
        UpdateAvatarEnemy();
        return;
    }
    ++Runtime;
    Invoke("CheckAvatarEnemy", 1.0f);
}

void PageMainGame::UpdateAvatarEnemy() {
    // A race uses the live view panel, a solo run the panel with the score to beat. Either may be
    // absent, and the lookups below cope with a null panel.
    vel::GameObject* panel = Modules::startViewOnline ? panelViewEnemy : panelHighScoreNow;
    Show(panel, true);
    if (Modules::startViewOnline && panelViewEnemy) panelViewEnemy->SendMessage("ResetView");
    // The player's own best is the score to beat by default; a rival's score replaces it further
    // down.
    Modules::totalScoreNow = Modules::totalScore;
    vel::Text* label = ChildText(panel, "TextHighScore");
    if (!Modules::fbHighScore.empty()) {
        // The rival's picture replaces the empty avatar once it has arrived.
        if (vel::GameObject* avatar = panel ? panel->FindChild("Avatar") : nullptr) {
            auto* img = avatar->GetComponent<vel::Image>();
            if (img && Modules::iconAvatarNull) img->sprite = Modules::iconAvatarNull;
        }
        // The picture and name lists are tested on their own because they may be empty even when a
        // score is there. In that case the empty avatar or the old label simply stays.
        if (auto* rival = RivalDisplay::Current(); rival && !Modules::fbAvatarEnemy.empty())
            rival->LoadImage(Modules::fbAvatarEnemy.back());
        if (!Modules::fbNameEnemy.empty()) SetText(label, Upper(Modules::fbNameEnemy.back()));
        // The newest entry counts. Reading the back is allowed because this branch requires a
        // non-empty list.
        Modules::totalScoreNow = Modules::fbHighScore.back();
    } else if (Modules::fbMyAvatar) {
        // With a picture of the player, the panel carries the player's own name and the avatar
        // image is left untouched.
        SetText(label, Upper(Modules::fbName));
    } else {
        // With neither a rival nor a picture of the player, the panel falls back to a general
        // title and the empty avatar.
        SetText(label, GuideText("playHighScore"));
        if (vel::GameObject* avatar = panel ? panel->FindChild("Avatar") : nullptr) {
            auto* img = avatar->GetComponent<vel::Image>();
            if (img && Modules::iconAvatarNull) img->sprite = Modules::iconAvatarNull;
        }
    }
}

// ============================================================ menu counters

void PageMainGame::EffectAddSkisKeys() {
    if (Modules::statusGame != StatusGame::menu) return;
    // The old value is what the last effect accounted for, so the effect shows the change and not
    // the total. Going from 5 to 3 passes -2.
    if (Modules::totalSkis != oldValueSkis) {
        Modules::ShowPanelEffectAddPoint(Modules::totalSkis - oldValueSkis, glm::vec3(0.0f),
                                         parentSkis, 0.3f);
        // The label changes after the same 0.3 seconds that are given to the effect, so the number
        // does not jump ahead of it.
        Invoke("UpdateNewTotalSkis", 0.3f);
        // Stored at once and not when the label changes; otherwise a further call before then
        // would show the same gain again.
        oldValueSkis = Modules::totalSkis;
    }
    if (Modules::totalKey != oldValueKeys) {
        Modules::ShowPanelEffectAddPoint(Modules::totalKey - oldValueKeys, glm::vec3(0.0f),
                                         parentKey, 0.3f);
        Invoke("UpdateNewTotalKey", 0.3f);
        oldValueKeys = Modules::totalKey;
    }
}

void PageMainGame::UpdateNewTotalSkis() {
    // Reads the total when the delay ends. A gain made within those 0.3 seconds is already in the
    // label and gets its own effect at the next tick.
    SetText(textSkis, std::to_string(Modules::totalSkis));
}

void PageMainGame::UpdateNewTotalKey() {
    SetText(textKey, std::to_string(Modules::totalKey));
}

void PageMainGame::UpdateKeys() {
    SetText(textTotalKeySave, std::to_string(Modules::totalKey));
}

void PageMainGame::UpdateNeedKeys(int total) {
    // GuideText returns the key when it finds no text, so a total of 2 would then read
    // "playKeyNeed 2".
    SetText(textNeedKeys, GuideText("playKeyNeed") + " " + std::to_string(total));
}

// ============================================================ pause

void PageMainGame::ButtonPauseGameClick() {
    if (Modules::startViewOnline) return;  // a race cannot be paused
    // Guards against a late press during the intro or after the run, where a zero time scale would
    // freeze the game outside play.
    if (Modules::statusGame != StatusGame::play) return;
    PlayButtonSound();
    if (mesPauseGame) {
        Show(mesPauseGame, true);
        Trigger(mesPauseGame, "TriOpen");
        // Sent after the dialog is switched on, so its handler can count on being active.
        mesPauseGame->SendMessage("ShowMessageBox");
    }
    // Time stops even when the scene has no pause dialog; Update then takes the back key as the
    // way to resume.
    vel::Time::setTimeScale(0.0f);
}

// Undoes ButtonPauseGameClick. Once the time scale is no longer zero, Update gets past its early
// return and handles the pause and back keys again.
void PageMainGame::ResumeGame() {
    if (mesPauseGame) Trigger(mesPauseGame, "TriClose");
    Show(mesPauseGame, false);
    vel::Time::setTimeScale(1.0f);
}

// ============================================================ menu buttons

void PageMainGame::OpenDialog(vel::GameObject* dialog) const {
    // A dialog missing from the scene makes this a no-op, but the callers test for null earlier
    // because they also send it a message.
    if (!dialog) return;
    dialog->SetActive(true);
    Trigger(dialog, "TriOpen");
}

void PageMainGame::ButtonRankingClick() {
    PlayButtonSound();
    // Opens the results and ranking page once it exists (containAchievement).
    if (!containAchievement) return;
    // The menu is hidden before the page is shown, so the two do not overlap. The page is already
    // on when CallStart reaches it; the hero and shop buttons keep the same order.
    Show(containMainGame, false);
    Show(containAchievement, true);
    containAchievement->SendMessage("CallStart");
}

void PageMainGame::ButtonHeroClick() {
    PlayButtonSound();
    // Opens the characters page once it exists (containHeroConstruct).
    if (!containHeroConstruct) return;
    Show(containMainGame, false);
    Show(containHeroConstruct, true);
    containHeroConstruct->SendMessage("CallStart");
    Modules::shopPagePlacement = ShopPagePlacement::Menu;
}

void PageMainGame::ButtonShopClick() {
    PlayButtonSound();
    // Opens the coin shop once it exists (containShopItem).
    if (!containShopItem) return;
    Show(containMainGame, false);
    Show(containShopItem, true);
    containShopItem->SendMessage("CallStart");
    Modules::shopPagePlacement = ShopPagePlacement::Menu;
}

void PageMainGame::ButtonOnlineClick() {
    PlayButtonSound();
    // Opens the find-opponent dialog of the race rooms once it is in the scene.
    if (!findOpponentsBox) return;
    findOpponentsBox->SetActive(true);
    // Here the message follows the activation, unlike the boxes that are opened through
    // OpenDialog.
    findOpponentsBox->SendMessage("CallStart");
    Trigger(findOpponentsBox, "TriOpen");
}

void PageMainGame::ButtonSettingClick() {
    PlayButtonSound();
    // Opens the settings dialog once it exists (mesSetting).
    if (!mesSetting) return;
    mesSetting->SetActive(true);
    // The dialog is on before it gets this message, whereas the rating and share dialogs receive
    // theirs beforehand.
    mesSetting->SendMessage("StartShowMessage");
    Trigger(mesSetting, "TriOpen");
}

void PageMainGame::ButtonSkisMenuClick() {
    PlayButtonSound();
    // Opens the free-hoverboard box once it exists (getSkisBox).
    if (!getSkisBox) return;
    // The box gets its message before it is switched on, so its handler must not rely on the box
    // being active. The key box works the same way.
    getSkisBox->SendMessage("ShowMessageBox");
    OpenDialog(getSkisBox);
}

void PageMainGame::ButtonKeyMenuClick() {
    PlayButtonSound();
    // Opens the free-key box once it exists (getKeysBox).
    if (!getKeysBox) return;
    getKeysBox->SendMessage("ShowMessageBox");
    OpenDialog(getKeysBox);
}

void PageMainGame::ButtonMissionsClick() {
    PlayButtonSound();
    if (!missionsBox) return;
    // The hook is optional. It runs before the box opens, so texts it changes are in place when
    // the box appears.
    if (FlowHooks::missionsUpdateLanguage) FlowHooks::missionsUpdateLanguage();
    OpenDialog(missionsBox);
}

void PageMainGame::ButtonChallengeClick() {
    PlayButtonSound();
    if (!challengeBox) return;
    if (FlowHooks::challengeUpdateLanguage) FlowHooks::challengeUpdateLanguage();
    OpenDialog(challengeBox);
}

void PageMainGame::ButtonRateClick() {
    PlayButtonSound();
    // Opens the rating dialog once it exists (rateBox).
    if (!rateBox) return;
    rateBox->SendMessage("StartShowMessage");
    OpenDialog(rateBox);
}

void PageMainGame::ButtonShareFacebook() {
    // When this check passes, the score is shared directly and no dialog opens.
    if (Modules::CheckReceivedFB()) {
        ShareScore::ClickShareFB();
        return;
    }
    // Opens the share dialog once it exists (shareFBBox).
    if (!shareFBBox) return;
    shareFBBox->SendMessage("StartShowMessage");
    OpenDialog(shareFBBox);
}

void PageMainGame::ShowFreeCoin() {
    // The offer appears uninvited, so it gives way to a run, to another page and to an open
    // dialog, just as ShowRateBox does.
    if (Modules::statusGame != StatusGame::menu || !Shown(containMainGame) ||
        !Shown(containUIMenu) || !CheckNoMessageShow())
        return;
    // This panel is not in the Dialogs list, so it does not count as an open message. ResetGame
    // and HintAllMessageBox therefore hide it by name.
    OpenDialog(freeCoin);
}

void PageMainGame::ShowBigReward() {
    PlayButtonSound();
}

void PageMainGame::ShowPopMoreGame() {
    PlayButtonSound();
}

// ============================================================ dialogs

std::vector<vel::GameObject*> PageMainGame::Dialogs() const {
    // Steering, pausing, the back key and the uninvited offers depend on this list. A dialog left
    // out would let the runner be steered beneath it and would stay open on back. Entries may be
    // null.
    return {mesSetting,       mesPauseGame,  mesSaveMeBox,   mesNotEnoughKey, getSkisBox,
            getKeysBox,       missionsBox,   challengeBox,   listLanguageBox, mesCountTime,
            rateBox,          shareFBBox,    inviteFBBox,    networkBox,      roomBox,
            findOpponentsBox, bonusFirstBox, resultOnlineBox};
}

bool PageMainGame::CheckNoMessageShow() const {
    // One visible dialog is enough to decide; null entries count as not shown.
    for (vel::GameObject* d : Dialogs())
        if (Shown(d)) return false;
    return true;
}

void PageMainGame::HintAllMessageBox() {
    // Switches the dialogs off directly, without a closing animation, and leaves the time scale
    // alone. Update calls this only in the menu, where no paused run is waiting behind them.
    for (vel::GameObject* d : Dialogs()) Show(d, false);
    Show(freeCoin, false);
}

void PageMainGame::OnApplicationPause(bool paused) {
    // A phone can end a suspended app without a further call, so going to the background is
    // treated like quitting.
    if (paused) OnApplicationQuit();  // coming back does nothing
}

void PageMainGame::OnApplicationQuit() {
    // Either flag ends it here, so this path opens the rating dialog at most once per stored set
    // of preferences.
    if (vel::PrefsStore::GetInt("CheckFirstOutGame", 0) != 0 ||
        vel::PrefsStore::GetInt("savegame", 0) != 0)
        return;
    // The flag is stored and saved before the dialog opens. If the app ends right afterwards, the
    // next start still knows that the offer was made.
    vel::PrefsStore::SetInt("CheckFirstOutGame", 1);
    vel::PrefsStore::Save();
    ButtonRateClick();
}

// ============================================================ languages

void PageMainGame::ChangeAllLanguage() {
    // Every keyed text of the menu, the run's panels and the dialogs under this page.
    TextLang::ApplyAll(&gameObject());
    const FontName font = AllLanguages::FontA();
    // An empty name means there is no font to apply, and the labels keep the one they have.
    if (font.empty()) return;
    // These labels get the font alone; this loop does not change their text.
    for (vel::Text* t : languageLabels)
        if (t) t->font = font;
}

}  // namespace vel
