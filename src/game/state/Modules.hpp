// Modules: the game-wide state (wallet, run, settings, missions, online values, scene
// references), its save store and the helpers many components share.
//
// Sections: field list (one X-macro entry per field: type, name, process-start
// default) · load and save · dates · counters and rewards · power-up durations ·
// parsing · sound · scene-tree helpers · run-state helpers of later features.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/ListChallengeClass.hpp"
#include "game/state/ListMissionsClass.hpp"
#include "game/state/SharedList.hpp"
#include "game/state/ShopPagePlacement.hpp"
#include "game/state/StatusGame.hpp"
#include "game/state/TypeItems.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Transform.hpp"  // glm vectors
#include "platform/io/Device.hpp"
#include "platform/io/JsonFwd.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

using StringList = std::vector<std::string>;
using FloatList = std::vector<float>;

// Every field once; declarations, ResetToDefaults and DumpFields are generated from
// this list so that they can never disagree.
// clang-format off
#define VELMORA_MODULES_FIELDS(X)                                                               \
    /* wallet and inventory */                                                             \
    X(int, versionCode, 2)                                                                 \
    X(int, totalCoin, 0)                                                                   \
    X(int, totalKey, 10)                                                                   \
    X(float, totalScore, 100.0f)                                                           \
    X(int, totalSkis, 5)                                                                   \
    X(int, totalHeadStart, 0)                                                              \
    X(int, totalScoreBooster, 0)                                                           \
    X(int, totalMysteryBox, 0)                                                             \
    X(std::string, codeHeroUse, "001")                                                     \
    X(std::string, codeSkisUse, "001")                                                     \
    X(StringList, listHeroUnlock, StringList{"001"})                                       \
    X(StringList, listSkisUnlock, StringList{"001"})                                       \
    X(int, levelUpgradePower, 0)                                                           \
    X(int, levelUpgradeMagnet, 0)                                                          \
    X(int, levelUpgradeRocket, 0)                                                          \
    X(int, levelUpgradeXPoint, 0)                                                          \
    X(int, levelUpgradeCable, 0)                                                           \
    X(int, levelUpgradeSkis, 0)                                                            \
    X(int, maxLevelItem, 10)                                                               \
    X(float, timeAddPerLevel, 3.0f)                                                        \
    X(int, maxHoverboard, 9999)                                                            \
    X(int, maxHeadstart, 10)                                                               \
    X(int, maxScorebooster, 7)                                                             \
    X(std::string, codeSkisReward, "002")                                                  \
    X(std::string, codeHeroReward, "002")                                                  \
    /* power-up durations (seconds, before upgrades) */                                    \
    X(glm::vec2, timeUseSkis, glm::vec2(10.0f, 12.0f))                                     \
    X(glm::vec2, timeUsePower, glm::vec2(5.0f, 10.0f))                                     \
    X(glm::vec2, timeUseMagnet, glm::vec2(5.0f, 10.0f))                                    \
    X(glm::vec2, timeUseRocket, glm::vec2(5.0f, 10.0f))                                    \
    X(glm::vec2, timeUseXPoint, glm::vec2(5.0f, 10.0f))                                    \
    X(glm::vec2, timeUseCable, glm::vec2(5.0f, 10.0f))                                     \
    /* the current run */                                                                  \
    X(StatusGame, statusGame, StatusGame::menu)                                            \
    X(float, speedGame, 0.78f)                                                             \
    X(float, maxSpeedGame, 1.5f)                                                           \
    X(float, moreSpeedAni, 0.0f)                                                           \
    X(float, maxSpeedAni, 1.75f)                                                           \
    X(float, speedAddMoreUse, 1.0f)                                                        \
    X(float, speedAddUseRocket, 2.0f)                                                      \
    X(float, speedSlowCollider, 0.0f)                                                      \
    X(int, coinPlayer, 0)                                                                  \
    X(float, scorePlayer, 0.0f)                                                            \
    X(float, totalScoreNow, 0.0f)                                                          \
    X(int, xPointPlayer, 1)                                                                \
    X(int, numberXpoint, 1)                                                                \
    X(int, timeSaveMe, 0)                                                                  \
    X(int, distanceEnemy, 1)                                                               \
    X(int, timeFarEnemy, 5)                                                                \
    X(bool, showScorePlay, false)                                                          \
    X(bool, autoTapPlay, false)                                                            \
    X(bool, useSkis, false)                                                                \
    X(bool, usePower, false)                                                               \
    X(bool, useMagnet, false)                                                              \
    X(bool, useRocket, false)                                                              \
    X(bool, useJumper, false)                                                              \
    X(bool, useXPoint, false)                                                              \
    X(bool, useCable, false)                                                               \
    X(bool, useBonus, false)                                                               \
    X(bool, allowUseHoverbike, true)                                                       \
    X(bool, startBonusRoad, false)                                                         \
    X(bool, runAffterDownBonus, false)                                                     \
    X(bool, runGameOverEffect, false)                                                      \
    X(bool, getPointFirst, false)                                                          \
    X(float, pitchCoin, 0.95f)                                                             \
    X(float, oldTime, 0.0f)                                                                \
    X(float, oldTimePlayCoin, 0.0f)                                                        \
    X(bool, startViewOnline, false)                                                        \
    X(bool, checkHighScore, false)                                                         \
    X(std::string, nextPageOpenBox, "ShowAchievement")                                     \
    X(int, stepGuide, 0)                                                                   \
    /* tuning distances of runner and track */                                             \
    X(float, rangeReborn, 100.0f)                                                          \
    X(float, rangeRunObj, 100.0f)                                                          \
    X(float, rangeShowCoin, 50.0f)                                                         \
    X(float, rangeTakeOff, 30.0f)                                                          \
    X(float, rangeHireBack, 10.0f)                                                         \
    X(float, timeShowChest, 1.5f)                                                          \
    /* settings */                                                                         \
    X(int, indexLanguage, 0)                                                               \
    X(int, autoCheckLang, 1)                                                               \
    X(int, volumeBackground, 1)                                                            \
    X(int, volumeAction, 1)                                                                \
    X(int, reducedEffect, 0)                                                               \
    X(int, skyEffect, 0)                                                                   \
    X(int, valueSensitivity, 60)                                                           \
    X(int, countryEnemy, 1)                                                                \
    X(int, curvedWorld, 1)                                                                 \
    X(int, relaxedPace, 0)                                                                 \
    X(int, noticeRelaxed, 0)                                                               \
    X(bool, runRelaxed, false)                                                             \
    X(float, speedRelaxed, 0.78f)                                                          \
    X(std::string, keyBindings, "")                                                        \
    X(int, clickRate, 0)                                                                   \
    X(int, totalUseGame, 0)                                                                \
    X(std::string, gameGuide, "YES")                                                       \
    /* missions and challenges */                                                          \
    X(bool, newMissions, false)                                                            \
    X(bool, newChallenge, false)                                                           \
    X(std::string, dataMissionsUse, "")                                                    \
    X(std::string, dataChallengeUse, "")                                                   \
    X(std::string, dataMissionsOld, "")                                                    \
    X(std::string, dataChallengeOld, "")                                                   \
    X(std::string, dataMissionsNew, "")                                                    \
    X(std::string, dataChallengeNew, "")                                                   \
    X(int, indexItemMissions, 0)                                                           \
    X(int, totalItemMissions, 0)                                                           \
    X(int, runItemMissions, 0)                                                             \
    X(int, indexBonusMissions, 0)                                                          \
    X(int, totalBonusMissions, 0)                                                          \
    X(StringList, listTextRequire, StringList{})                                           \
    X(StringList, listTextColect, StringList{})                                            \
    X(int, indexBonusChallenge, 0)                                                         \
    X(int, totalBonusChallenge, 0)                                                         \
    X(bool, autoGetMissions, true)                                                         \
    X(bool, autoGetChallenge, true)                                                        \
    X(SharedList<ListMissionsClass>, listMissions, MakeSharedList<ListMissionsClass>())    \
    X(SharedList<ListChallengeClass>, listChallenge, MakeSharedList<ListChallengeClass>()) \
    /* online, social and other values */                                                  \
    X(std::string, namePlayOnline, "")                                                     \
    X(std::string, nameRoomOnline, "")                                                     \
    X(StringList, listNamePlayer, StringList{})                                            \
    X(int, bonusFirst, 0)                                                                  \
    X(int, bonusWin, 0)                                                                    \
    X(int, totalWin, 0)                                                                    \
    X(int, winNow, 0)                                                                      \
    X(int, loseNow, 0)                                                                     \
    X(int, failNow, 0)                                                                     \
    X(std::string, bonusFacebook, "No")                                                    \
    X(int, coinBonusInvite, 300)                                                           \
    X(int, coinMaxInvite, 5000)                                                            \
    X(std::string, fbID, "Null")                                                           \
    X(std::string, fbName, "Null")                                                         \
    X(std::string, fbLinkAvatar, "Null")                                                   \
    X(TexturePtr, fbMyAvatar, nullptr)                                                     \
    X(TexturePtr, fbEnemyAvatar, nullptr)                                                  \
    X(StringList, fbAvatarEnemy, StringList{})                                             \
    X(StringList, fbNameEnemy, StringList{})                                               \
    X(FloatList, fbHighScore, FloatList{})                                                 \
    X(int, indexTypeTerrain, 0)                                                            \
    X(int, indexRunTerrain, 0)                                                             \
    X(float, pointRunTerrain, 0.0f)                                                        \
    X(float, pointHeroTerrain, 0.0f)                                                       \
    X(std::string, listCodeTerrain, "")                                                    \
    X(std::string, countPlayGame, "CountBigReward")                                        \
    X(int, maxCountPlayGame, 5)                                                            \
    X(int, oldTypeMessage, 2)                                                              \
    X(ShopPagePlacement, shopPagePlacement, ShopPagePlacement::Menu)                       \
    X(int, timeShowInterstitial, 2)                                                        \
    X(int, runTimeShowInterstitial, 0)                                                     \
    X(std::string, itemBonusViewAds, "Skis")                                               \
    X(glm::vec2, numberSkisBonus, glm::vec2(1.0f, 3.0f))                                   \
    X(glm::vec2, numberKeyBonus, glm::vec2(1.0f, 2.0f))                                    \
    X(float, requestTime, 0.1f)                                                            \
    X(float, maxTime, 10.0f)                                                               \
    X(std::string, linkPost, ServerLink("PostScoreCV.php"))                                \
    X(std::string, linkGet, ServerLink("GetScoreCV.php"))                                  \
    X(std::string, linkGetCountry, ServerLink("GetScoreCountryCV.php"))                    \
    X(std::string, linkGetDataMultiplayer, ServerLink("GetDataMultiplayerCV.php"))         \
    X(std::string, linkGetMissions, ServerLink("GetMissions.php"))                         \
    X(std::string, linkGetChallenge, ServerLink("GetChallenge.php"))                       \
    X(std::string, linkStoreGame, "?index=0")                                              \
    X(std::string, linkIconGame, SettingLinkIconGame())                                    \
    X(std::string, linkChange, SettingLinkChange())                                        \
    X(std::string, linkShortFB, SettingLinkShortFB())                                      \
    X(glm::vec2, ZUZScenes, glm::vec2(480.0f, 800.0f))                                     \
    X(glm::vec4, colorListLine, glm::vec4(0.9216f, 0.9216f, 0.9216f, 1.0f))                \
    /* scene references and resources (filled by the pages and holders) */                 \
    X(vel::GameObject*, containMainGame, nullptr)                                          \
    X(vel::GameObject*, containHeroConstruct, nullptr)                                     \
    X(vel::GameObject*, containAchievement, nullptr)                                       \
    X(vel::GameObject*, containShopItem, nullptr)                                          \
    X(vel::GameObject*, containHighScore, nullptr)                                         \
    X(vel::GameObject*, containOpenBox, nullptr)                                           \
    X(vel::Text*, textCoinPlay, nullptr)                                                   \
    X(vel::Text*, textScorePlay, nullptr)                                                  \
    X(vel::Text*, textXPointPlay, nullptr)                                                 \
    X(vel::Text*, textHighScore, nullptr)                                                  \
    X(vel::GameObject*, panelShowEatItemsLeft, nullptr)                                    \
    X(vel::GameObject*, panelShowEatItemsRight, nullptr)                                   \
    X(vel::GameObject*, panelEffectAddPoint, nullptr)                                      \
    X(vel::GameObject*, panelHighScoreNow, nullptr)                                        \
    X(vel::GameObject*, panelViewEnemy, nullptr)                                           \
    X(vel::GameObject*, panelGameGuide, nullptr)                                           \
    X(vel::GameObject*, panelMissions, nullptr)                                            \
    X(vel::GameObject*, panelChallenge, nullptr)                                           \
    X(vel::GameObject*, panelBonus, nullptr)                                               \
    X(vel::GameObject*, panelCrackGlass, nullptr)                                          \
    X(vel::GameObject*, panelBGEffectBonus, nullptr)                                       \
    X(vel::GameObject*, panelTextEffectBonus, nullptr)                                     \
    X(vel::GameObject*, panelTextEffectWinLose, nullptr)                                   \
    X(vel::GameObject*, panelFakeCity, nullptr)                                            \
    X(vel::GameObject*, parentResultOnline, nullptr)                                       \
    X(vel::GameObject*, containMesItems, nullptr)                                          \
    X(vel::GameObject*, containButtonBuy, nullptr)                                         \
    X(vel::GameObject*, containEffectAddPoint, nullptr)                                    \
    X(vel::GameObject*, mesSaveMeBox, nullptr)                                             \
    X(vel::GameObject*, mesNotEnoughKey, nullptr)                                          \
    X(vel::GameObject*, bonusFirstBox, nullptr)                                            \
    X(vel::GameObject*, resultOnlineBox, nullptr)                                          \
    X(vel::GameObject*, parReborn, nullptr)                                                \
    X(vel::GameObject*, parSkisCollider, nullptr)                                          \
    X(vel::GameObject*, parSpeedFly, nullptr)                                              \
    X(vel::GameObject*, itemSkis, nullptr)                                                 \
    X(vel::GameObject*, itemShoeLeft, nullptr)                                             \
    X(vel::GameObject*, itemShoeRight, nullptr)                                            \
    X(vel::GameObject*, itemMagnet, nullptr)                                               \
    X(vel::GameObject*, itemRocket, nullptr)                                               \
    X(vel::GameObject*, itemCable, nullptr)                                                \
    X(vel::GameObject*, mainCharacter, nullptr)                                            \
    X(SharedList<vel::GameObject*>, listHeroUse, MakeSharedList<vel::GameObject*>())       \
    X(SharedList<vel::GameObject*>, listSkisUse, MakeSharedList<vel::GameObject*>())       \
    X(vel::GameObject*, listResources, nullptr)                                            \
    X(vel::GameObject*, poolTerrains, nullptr)                                             \
    X(vel::GameObject*, poolOthers, nullptr)                                               \
    X(vel::GameObject*, networkManager, nullptr)                                           \
    X(vel::GameObject*, facebookController, nullptr)                                       \
    X(SharedList<SpritePtr>, listIconItem, MakeSharedList<SpritePtr>())                    \
    X(SharedList<SpritePtr>, listIconBonus, MakeSharedList<SpritePtr>())                   \
    X(SpritePtr, iconHeadStart, nullptr)                                                   \
    X(SpritePtr, iconScoreBooster, nullptr)                                                \
    X(SpritePtr, iconAvatarNull, nullptr)                                                  \
    X(SharedList<vel::AudioSource*>, audioSource, MakeSharedList<vel::AudioSource*>())     \
    X(vel::AudioClipPtr, audioBackgrond, nullptr)                                          \
    X(vel::AudioClipPtr, audioRoadBonus, nullptr)                                          \
    X(vel::AudioClipPtr, audioButton, nullptr)                                             \
    X(vel::AudioClipPtr, audioTapPlay, nullptr)                                            \
    X(vel::AudioClipPtr, audioOpenBox, nullptr)                                            \
    X(vel::AudioClipPtr, audioSwipeMove, nullptr)                                          \
    X(vel::AudioClipPtr, audioSwipeUp, nullptr)                                            \
    X(vel::AudioClipPtr, audioSwipeDown, nullptr)                                          \
    X(vel::AudioClipPtr, audioUpSkis, nullptr)                                             \
    X(vel::AudioClipPtr, audioCollider, nullptr)                                           \
    X(vel::AudioClipPtr, audioColliderDie, nullptr)                                        \
    X(vel::AudioClipPtr, audioSurprise, nullptr)                                           \
    X(vel::AudioClipPtr, audioShowMessage, nullptr)                                        \
    X(vel::AudioClipPtr, audioRocket, nullptr)                                             \
    X(vel::AudioClipPtr, audioCable, nullptr)                                              \
    X(vel::AudioClipPtr, audioTrapoline, nullptr)                                          \
    X(vel::AudioClipPtr, audioBrokenGlass, nullptr)                                        \
    X(vel::AudioClipPtr, audioParReborn, nullptr)                                          \
    X(vel::AudioClipPtr, audioParColSkis, nullptr)                                         \
    X(vel::AudioClipPtr, audioBonusText, nullptr)                                          \
    X(vel::AudioClipPtr, audioEatBonusBox, nullptr)                                        \
    X(vel::AudioClipPtr, audioPoStart, nullptr)                                            \
    X(vel::AudioClipPtr, audioPoNear, nullptr)                                             \
    X(vel::AudioClipPtr, audioPoFar, nullptr)                                              \
    X(vel::AudioClipPtr, audioCoin, nullptr)                                               \
    X(float, maxPitchCoin, 0.95f)                                                          \
    X(float, minPitchCoin, 0.75f)                                                          \
    X(float, numChangePith, 0.04f)
// clang-format on

// Where the last run ended on the track, as the track reports it at game over.
struct RunTerrainPoint {
    float indexType = 0;          // scene of the track
    float indexRun = 0;           // segment index; negative means "nothing to save"
    float pointRun = 0;           // z to place the first segment at
    float pointHero = 0;          // hero ground height
    std::string listCodeTerrain;  // codes of the segments on show, joined by ";"
};

class Modules {
  public:
    Modules() = delete;

    // Endpoint and share addresses from the operator settings (see ApplySettings).
    [[nodiscard]] static std::string ServerLink(const std::string& path);
    [[nodiscard]] static std::string SettingLinkIconGame();
    [[nodiscard]] static std::string SettingLinkChange();
    [[nodiscard]] static std::string SettingLinkShortFB();

#define VELMORA_MODULES_DECLARE(type, name, def) static inline type name = def;
    VELMORA_MODULES_FIELDS(VELMORA_MODULES_DECLARE)
#undef VELMORA_MODULES_DECLARE

    // Set by the track while it runs: where the run ended (UpdateIndexRunTerrain).
    static inline std::function<RunTerrainPoint()> getPointRunTerrain;

    // Every field (and hook) back to its process-start default.
    static void ResetToDefaults();
    // Re-reads the web and share addresses after the operator settings were loaded.
    static void ApplySettings();
    // Every number, text, flag, pair and list of numbers or texts, under its own name;
    // enums as integers.
    [[nodiscard]] static vel::Json DumpFields();
    // Puts the named fields of `values` (as DumpFields writes them) into Modules; names
    // it does not know and values of another type are left alone.
    static void SetFields(const vel::Json& values);
    // A run is being played from its tap to its end: what it starts from (the day's
    // mission and word among it) holds still until then, so a replay of it can follow.
    static inline bool runInProgress = false;

    // ---- load and save ----
    static void LoadDataSave();
    static void SaveScore();
    static void SaveCoin();
    static void SaveKey();
    static void SaveSkis();
    static void SaveHeadStart();
    static void SaveScoreBooster();
    static void SaveBodyHero();
    static void SaveSkisHero();
    static void SaveLevelRocket();
    static void SaveLevelPower();
    static void SaveLevelMagnet();
    static void SaveLevelXPoint();
    static void SaveLevelCable();
    static void SaveLevelSkis();
    static void SaveListHeroUnlock();
    static void SaveListSkisUnlock();
    static void SaveGameGuide();
    static void SaveDataMissions();
    static void SaveDataChallenge();
    static void SaveDataMissionsOld();
    static void SaveDataChallengeOld();
    static void SaveRateGame();
    static void SaveCheckLanguage();
    static void SaveCheckInviteFB();
    static void SaveBonusFacebook();
    static void SaveBonusWinFirst();
    static void SaveNetworkNamePlay();
    static void SaveNetworkNameRoom();
    static void SaveIndexTypeTerrain();
    static void SaveIndexRunTerrain();
    static void SavePointRunTerrain();
    static void SavePointHeroTerrain();
    static void SaveCodeRunTerrain();
    // The eight settings keys, language first (as its short code).
    static void SaveSettingValue();
    // The relaxed-pace notice has been shown (once per installation).
    static void SaveRelaxedNotice();
    // The keys of the run's actions, as the controls panel left them.
    static void SaveKeyBindings();
    // Stores where the run ended, as reported by getPointRunTerrain; nothing while the
    // track has not set the hook.
    static void UpdateIndexRunTerrain();

    // Text forms of stored numbers.
    [[nodiscard]] static std::string CountToText(int count);
    [[nodiscard]] static std::string PointToText(float point);
    [[nodiscard]] static float TextToPoint(const std::string& text);

    // ---- dates ----
    static void SaveNewDateTime(const std::string& firstSave);
    [[nodiscard]] static vel::DateTime LoadOldDateTime(const std::string& firstSave);

    // ---- counters and rewards ----
    // Pays 2^timeSaveMe keys for a continue; false (and nothing changed) when short.
    static bool HandleReborn();
    static void RewardKeysSkis();
    static void ShowBonusFirst();
    [[nodiscard]] static bool CheckReceivedFB();

    // ---- power-up durations ----
    [[nodiscard]] static glm::vec2 GetTimeItemUse(TypeItems codeItem);
    [[nodiscard]] static int SecondsToTimePerFrame(float seconds);

    // ---- parsing ----
    // Decimal digits only, no sign, no checks: for texts the game wrote itself.
    [[nodiscard]] static int IntParseFast(const std::string& value);
    // A stored whole number ("-" then digits) clamped to [lo, hi], never wrapped; `def`
    // when the text is not one. A check copy only proves the game could have written a
    // value, not that it did.
    [[nodiscard]] static int ParseStoredInt(const std::string& text, int def, int lo, int hi);

    // ---- the preference store ----
    // Whether `key` is one of the keys the game keeps in the preference store (with the
    // check copies of the enciphered ones); the store never drops these for room.
    [[nodiscard]] static bool IsStoredKey(std::string_view key);

    // ---- sound ----
    static void PlayAudioClipFree(const vel::AudioClipPtr& audio, bool typeCoin);
    static void PlayAudioClipLoop(const vel::AudioClipPtr& audio, vel::GameObject* tran);

    // ---- scene-tree helpers ----
    [[nodiscard]] static vel::GameObject* GetChildObject(const vel::GameObject* obj,
                                                         const std::string& name);
    static vel::GameObject* SetModelUseItem(vel::GameObject* tran, const std::string& codeBody,
                                            vel::GameObject* itemAdd, const std::string& nameItem,
                                            bool autoScale);
    static void RemoveModelUseItem(vel::GameObject* tran, const std::string& nameItem);
    static vel::GameObject* HideModelUseItem(vel::GameObject* tran, const std::string& nameItem);
    static void SetAllRenderer(vel::GameObject* tran, const StringList& nameStop, bool status);
    static void SetLayer(vel::GameObject* parent, const std::string& layerName,
                         bool includeChildren);
    static void ShowPanelEffectAddPoint(int pointAdd, const glm::vec3& location,
                                        vel::GameObject* parent, float timeDestroy);

    // ---- run-state helpers built with their features ----
    // The scene side of these (panels, banners, hero and chaser) is the run's, reached
    // through StateHooks.
    // Returns the scene to the menu and resets the run fields (the argument is unused).
    static void ResetGame(bool checkShowMoreGame = false);
    // Locks or unlocks the head-start booster buttons.
    static void SetAllowHoverbike(bool valueSet);
    // The state part of a continue: back to play.
    static void RebornGame();
    // Continues a crashed run: clears nearby barriers, restarts hero and chaser, counts
    // the continue in timeSaveMe.
    static void RebornInstance();
    // Ends the run: ads, coin credit, then the high-score, box or results page.
    static void HandleGameOver();
    // Reads the accepted mission record into the mission fields.
    static void ResetMissions();
    // Shows the mission's progress in its panel.
    static void UpdateValueMissions();
    // Reads the accepted challenge record into the challenge fields.
    static void ResetChallenge();
    // Shows the challenge's collected letters in its panel.
    static void UpdateValueChallenge();
    // Shows the bonus-road banner.
    static void ShowMessageBonusRoad(int typeMessage);
    // Shows the race result banner and pays its milestone coins.
    static void ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus);
    // Pays a mission or challenge reward and shows the reward panel.
    static void BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                       const glm::vec3& pointShow);
    // Interstitial pacing at game over.
    static void CheckShowAds();
    // Mutes the mixer's music and game-sound groups that the settings turn off.
    static void ApplyMixer();
    // Sets how many particles the effects draw from the level of effects (reducedEffect).
    static void ApplyEffectsLevel();
    // The earlier share flow, kept for the old share button.
    static void ClickShareFBOld();

  private:
    // Reads the settings keys of the settings dialog (music, sound, effects, ...).
    static void LoadSettingValues();
};

}  // namespace vel
