// The text keys of the language table, in table order: X(name) for the keys with one
// text per language, and the keys that hold one such list per item (characters, boards,
// mystery-box prizes).
#pragma once

// clang-format off
#define VELMORA_TEXT_KEYS(X)                                                                       \
    X(menuWaitMoment) X(menuFreeCoins) X(menuNoteFreeCoins) X(menuWatchVideo) X(adAdvert)          \
    X(menuTapToPlay) X(menuGetFree) X(menuOn) X(menuOff) X(menuLow) X(menuMedium) X(menuHigh)      \
    X(menuFriend) X(menuCountry) X(menuApply) X(menuCancel) X(menuUpVideo) X(menuMissions)         \
    X(menuChallenge) X(menuTitleMissions) X(menuTitleChallenge) X(menuNoMissions)                  \
    X(menuNoChallenge) X(menuNoteMissions) X(menuNoteChallenge) X(menuTopRun) X(menuHero)          \
    X(menuShop) X(menuOnline) X(menuPlay) X(menuGetHoverboard) X(menuGetKeys) X(menuShare)         \
    X(menuButtonShare) X(menuNoteShare) X(menuInvite) X(menuButtonInvite) X(menuNoteInvite)        \
    X(menuFindOpponents) X(menuRate) X(menuButtonRate) X(menuNoteRate) X(menuNoteHoverboard)       \
    X(menuNoteKeys) X(menuPleaseWait) X(menuClickView) X(menuSetting) X(menuLanguage)              \
    X(menuBGMusic) X(menuActionSound) X(menuLevelEffect) X(menuSkyEffect) X(menuSensitivity)       \
    X(menuSpeedJump) X(menuCompititor) X(menuCurvedWorld) X(menuPrivacyPolicy) X(menuQuitGame)     \
    X(menuInforDetail) X(menuInforStart) X(menuInforEnd) X(menuMessageInvite) X(menuTitleInvite)   \
    X(menuBest) X(menuBoards) X(menuKeys) X(menuLocked) X(menuClose) X(playBonus) X(playRoad)      \
    X(playWinTop) X(playLoseTop) X(playWinDown) X(playLoseDown) X(playYouWin) X(playYouLose)       \
    X(playCoins) X(playWinXTimes) X(playBonusTitle) X(playBonusButton) X(playBonusContent)         \
    X(playHighScore) X(playSwipeLeft) X(playSwipeRight) X(playSwipeUp) X(playSwipeDown)            \
    X(playUseHoverboard) X(playUseHoverbike) X(playBeginMove) X(playSaveMe) X(playSetting)         \
    X(playGoHome) X(playStartIn) X(playKeyNeed) X(playContinue) X(playFreeVideo)                   \
    X(playNotEnoughKeys) X(playNoThanks) X(playResume) X(playCollect) X(playBigReward)             \
    X(playRateNote) X(playRateThanks) X(playLater) X(playMission) X(playMissionDone)               \
    X(playChallengeDone) X(heroCharacters) X(heroHoverboard) X(heroNotEnough) X(heroSelected)      \
    X(heroUnlocked) X(topScore) X(topNoName) X(topDoubleCoin) X(topLoading) X(topTopFriend)        \
    X(topTopCountry) X(topTopWorld) X(topTopMultiplayer) X(topLoginFacebook) X(topNoteGetStart)    \
    X(topNoteGetEnd) X(shopButtonBuy) X(shopBuyItem) X(shopUpgrades) X(shopSingleUse)              \
    X(shopTotal) X(shopUseRight) X(shopNotEnough) X(shopMaxLevel) X(shopMaxNumber)                 \
    X(shopHoverboard) X(shopChestBox) X(shopHeadStart) X(shopScoreBooster) X(shopJetpack)          \
    X(shopSneaker) X(shopCoinMagnet) X(shop2xMultiplier) X(shopHoverbike) X(shopDetailUpgrades)    \
    X(shopDetailHoverboard) X(shopDetailChestbox) X(shopDetailHeadstart)                           \
    X(shopDetailScoreBooster) X(otherNewHighScore) X(otherTapContinue) X(otherTapOpen)             \
    X(notifiTitle) X(notifiContent) X(onlineFinding) X(onlineVs) X(onlineRaceOver)                 \
    X(onlineRooms) X(onlineRanking) X(onlinePlayer) X(onlineRoom) X(onlineCreate)                  \
    X(onlineRandom) X(onlineLoading) X(onlineKick) X(onlineStart) X(onlineLeave)                   \
    X(onlineCompetitor) X(onlineWaiting) X(menuControls) X(menuRelaxed) X(controlLeft)             \
    X(controlRight) X(controlJump) X(controlRoll) X(controlHoverboard) X(controlPause)             \
    X(controlPressKey) X(controlTaken) X(controlReserved) X(controlReset) X(relaxedNotice)         \
    X(playSwipeLeftPad) X(playSwipeRightPad) X(playSwipeUpPad) X(playSwipeDownPad)                 \
    X(playUseHoverboardPad)                                                                        \
    /* the daily run, its board and watching a run */                                              \
    X(menuDailyRun) X(runWatch) X(dailyBoardTitle) X(dailyPlay) X(dailyClose) X(dailyYourRank)     \
    X(dailyNotRanked) X(dailyPostFailed) X(dailyPosted) X(dailyOffline)
// clang-format on

// clang-format off
#define VELMORA_ITEM_KEYS(X)                                                                       \
    X(heroInfoHero) X(heroInfoHoverboard) X(otherNameItemBonus) X(otherInfoItemBonus)
// clang-format on
