// PageMainGame: the play scene's page controller — the menu, the start of a run, the
// heads-up buttons, pause, the guided first run, the booster buttons and the menu
// counters.
//
// Sections (in PageMainGame.cpp): creation and start · return to the menu · run start ·
// per-frame step · booster buttons · rival panel · menu counters · pause · menu buttons ·
// dialogs · languages.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vel {

class Animator;
class GameObject;
class Text;

class PageMainGame : public vel::Behaviour<PageMainGame> {
  public:
    using Templates = std::vector<std::unique_ptr<vel::GameObject>>;

    PageMainGame();
    PageMainGame(const PageMainGame& other);
    ~PageMainGame() override;

    // ---- page containers ----
    vel::GameObject* containMainGame = nullptr;
    vel::GameObject* containHeroConstruct = nullptr;
    vel::GameObject* containAchievement = nullptr;
    vel::GameObject* containShopItem = nullptr;
    vel::GameObject* containHighScore = nullptr;
    vel::GameObject* containOpenBox = nullptr;
    vel::GameObject* containUIMenu = nullptr;
    vel::GameObject* containUIPlay = nullptr;

    // ---- texts ----
    vel::Text* textTotalSkis = nullptr;
    vel::Text* textTotalKeys = nullptr;
    vel::Text* textSkis = nullptr;
    vel::Text* textKey = nullptr;
    vel::Text* textCoinPlay = nullptr;
    vel::Text* textScorePlay = nullptr;
    vel::Text* textXPointPlay = nullptr;
    vel::Text* textHighScore = nullptr;
    vel::Text* textTotalCoin = nullptr;  // the menu's coin counter
    vel::Text* textBestScore = nullptr;  // the menu's best score
    vel::Text* textNeedKeys = nullptr;
    vel::Text* textTotalKeySave = nullptr;
    // Labels that follow the language (re-fonted by ChangeAllLanguage).
    std::vector<vel::Text*> languageLabels;

    // ---- in-run panels and holders ----
    vel::GameObject* containMesItems = nullptr;
    vel::GameObject* containButtonBuy = nullptr;
    vel::GameObject* containEffectAddPoint = nullptr;
    vel::GameObject* panelShowBuyItems = nullptr;  // template of a booster button
    vel::GameObject* panelEffectAddPoint = nullptr;
    vel::GameObject* panelHighScoreNow = nullptr;
    vel::GameObject* panelViewEnemy = nullptr;
    vel::GameObject* panelGameGuide = nullptr;
    vel::GameObject* panelMissions = nullptr;
    vel::GameObject* panelChallenge = nullptr;
    vel::GameObject* panelBonus = nullptr;
    vel::GameObject* panelCrackGlass = nullptr;
    vel::GameObject* panelFakeCity = nullptr;
    vel::GameObject* panelBGEffectBonus = nullptr;
    vel::GameObject* panelTextEffectBonus = nullptr;
    vel::GameObject* panelTextEffectWinLose = nullptr;
    vel::GameObject* parentResultOnline = nullptr;
    vel::GameObject* parSpeedFly = nullptr;
    vel::GameObject* parReborn = nullptr;        // the burst of a continue
    vel::GameObject* parSkisCollider = nullptr;  // the burst of a hoverboard crash
    vel::GameObject* buttonPause = nullptr;
    vel::GameObject* freeCoin = nullptr;

    // ---- dialogs (checked in this order by CheckNoMessageShow) ----
    vel::GameObject* mesSetting = nullptr;
    vel::GameObject* mesPauseGame = nullptr;
    vel::GameObject* mesSaveMeBox = nullptr;
    vel::GameObject* mesNotEnoughKey = nullptr;
    vel::GameObject* getSkisBox = nullptr;
    vel::GameObject* getKeysBox = nullptr;
    vel::GameObject* missionsBox = nullptr;
    vel::GameObject* challengeBox = nullptr;
    vel::GameObject* listLanguageBox = nullptr;
    vel::GameObject* mesCountTime = nullptr;
    vel::GameObject* rateBox = nullptr;
    vel::GameObject* shareFBBox = nullptr;
    vel::GameObject* inviteFBBox = nullptr;
    vel::GameObject* networkBox = nullptr;
    vel::GameObject* roomBox = nullptr;
    vel::GameObject* findOpponentsBox = nullptr;
    vel::GameObject* bonusFirstBox = nullptr;
    vel::GameObject* resultOnlineBox = nullptr;

    // ---- characters ----
    vel::GameObject* enemyLeft = nullptr;  // chaser template
    glm::vec3 pointStartEnemyLeft{0.0f, 0.0f, -3.0f};
    glm::vec3 pointStartEnemyRight{2.0f, 0.0f, -3.0f};
    glm::vec3 pointShowHero{0.0f, 0.0f, 4.0f};  // where the start animation begins
    vel::GameObject* parentSkis = nullptr;      // anchor of the +n beside the boards
    vel::GameObject* parentKey = nullptr;       // anchor of the +n beside the keys
    // Templates read from data files, shared by copies of the page.
    std::shared_ptr<Templates> templates;

    // ---- run-time fields ----
    int oldValueSkis = 0;
    int oldValueKeys = 0;
    int maxTime = 5;
    int Runtime = 0;
    bool mesAniStart = false;
    float timeAniStart = 0.0f;
    float runTimeAniStart = 0.0f;
    vel::GameObject* createEnemyLeft = nullptr;
    glm::vec3 pointHeroTarget{0.0f};
    glm::vec3 pointEnemyLeftTarget{0.0f};
    // Speed of the walk into place during the start animation, units per second.
    float speedAniStart = 7.5f;

    // Buttons bound by the scene: each named control runs one operation of the page.
    struct Binding {
        vel::GameObject* control = nullptr;
        std::string call;
    };
    std::vector<Binding> bindings;

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;

    // ---- operations used by other pages ----
    void ResetGame(bool checkShowMoreGame);
    void CheckTapNow();
    void ClickPlayGame(bool playAudio);
    void StartMainGame();
    void SetupCharacterStart();
    void SetupCharacterPlay();
    void ButtonPauseGameClick();
    // Resumes a paused run (the back key while paused, until the pause dialog exists).
    void ResumeGame();
    void ShowMissionsChallenge();
    void AudoHideChallenge();
    void CreateButtonItemBuys();
    void ReCreateButtonItemBuys();
    void CallButtonItemBuy(float pointX, float pointY, const SpritePtr& iconButton, int totalTime,
                           const std::string& codeItem);
    void CheckAvatarEnemy();
    void UpdateAvatarEnemy();
    void EffectAddSkisKeys();
    void UpdateNewTotalSkis();
    void UpdateNewTotalKey();
    void UpdateKeys();
    void UpdateNeedKeys(int total);
    void ResetBigReward();
    void ChangeAllLanguage();
    void ShowRateBox();
    // The application goes to the background (true) or comes back (false), or closes.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // ---- menu buttons ----
    void ButtonRankingClick();
    void ButtonHeroClick();
    void ButtonShopClick();
    void ButtonOnlineClick();
    void ButtonSettingClick();
    void ButtonSkisMenuClick();
    void ButtonKeyMenuClick();
    void ButtonMissionsClick();
    void ButtonChallengeClick();
    void ButtonRateClick();
    void ButtonShareFacebook();
    void ShowFreeCoin();
    void ShowBigReward();
    void ShowPopMoreGame();

    // ---- dialogs ----
    [[nodiscard]] bool CheckNoMessageShow() const;
    void HintAllMessageBox();

    // The page of the play scene (the first one created), or null.
    [[nodiscard]] static PageMainGame* instance();

  private:
    void RegisterCalls();
    void BindControls();
    void CreateCharacters();
    void PlayButtonSound() const;
    void OpenDialog(vel::GameObject* dialog) const;
    [[nodiscard]] vel::Animator* animator() const;
    [[nodiscard]] std::vector<vel::GameObject*> Dialogs() const;
};

// The guide panel's texts by key ("playSwipeLeft", ...), from the scene until the
// language table carries them.
std::string GuideText(const std::string& key);
void SetGuideTexts(std::vector<std::pair<std::string, std::string>> texts);

}  // namespace vel
