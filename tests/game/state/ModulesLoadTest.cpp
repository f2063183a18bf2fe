// Start-up load of the game-wide state: first launch, saves across restarts, language
// choice, new days and the save-format migration.
#include "StateFixture.hpp"

namespace vel::test {
namespace {

using M = Modules;
using vel::PrefsStore;

// Checks how the static state in Modules is filled from PrefsStore and written back to it. A test
// sets static fields, calls their Save methods, starts again and reads the fields, so the values
// it sees have come through the store. Relaunch ends with the state loaded, while StartProcess
// leaves the load to the test, which can put values in the store first. Loading also acts on what
// it finds: it picks a language, compares the stored date with today and drops the run position of
// an older save version. The device language and the clock therefore have to be set before the
// relaunch.
TEST_F(StateTest, FirstLaunchStartsWithTheStarterKit) {
    M::LoadDataSave();
    EXPECT_EQ(M::totalCoin, 0);
    EXPECT_EQ(M::totalKey, 0);
    EXPECT_EQ(M::totalSkis, 5);
    EXPECT_EQ(M::totalHeadStart, 3);
    EXPECT_EQ(M::totalScoreBooster, 0);
    EXPECT_FLOAT_EQ(M::totalScore, 100.0f);
    EXPECT_EQ(M::codeHeroUse, "001");
    EXPECT_EQ(M::codeSkisUse, "001");
    EXPECT_EQ(M::listHeroUnlock, StringList{"001"});
    EXPECT_EQ(M::listSkisUnlock, StringList{"001"});
    EXPECT_EQ(M::gameGuide, "YES");
    for (int level : {M::levelUpgradePower, M::levelUpgradeMagnet, M::levelUpgradeRocket,
                      M::levelUpgradeXPoint, M::levelUpgradeCable, M::levelUpgradeSkis}) {
        EXPECT_EQ(level, 0);
    }
    EXPECT_EQ(M::indexLanguage, 0);
    EXPECT_EQ(M::fbName, "No name");
    EXPECT_EQ(M::valueSensitivity, 60);
    EXPECT_EQ(M::bonusFirst, 0);
    EXPECT_TRUE(M::newMissions);
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means the name begins with "Play"; the rest is generated and not pinned.
    EXPECT_EQ(M::namePlayOnline.rfind("Play", 0), 0u);
    EXPECT_EQ(M::nameRoomOnline.rfind("Room", 0), 0u);
    // The generated race names are saved only once they are used.
    EXPECT_FALSE(PrefsStore::HasKey("NetworkNamePlay"));
    // The key is the device identifier's first five characters.
    EXPECT_EQ(SaveLoadData::khoaBiMat, "a1b2c");
}

// Sets the fields, runs the savers, restarts and compares. A newly saved field needs three
// additions here: a value unlike its default, its saver in the loop and a check after the
// relaunch.
TEST_F(StateTest, EverySavedValueComesBackAfterARestart) {
    M::LoadDataSave();
    M::totalScore = 4321.6f;
    M::totalCoin = 1250;
    M::totalKey = 7;
    M::totalSkis = 12;
    M::totalHeadStart = 4;
    M::totalScoreBooster = 2;
    M::codeHeroUse = "003";
    M::codeSkisUse = "004";
    // The six levels take the values 1 to 6, so two upgrades that swapped their store keys would
    // come back with visibly exchanged numbers.
    M::levelUpgradeRocket = 1;
    M::levelUpgradePower = 2;
    M::levelUpgradeMagnet = 3;
    M::levelUpgradeXPoint = 4;
    M::levelUpgradeCable = 5;
    M::levelUpgradeSkis = 6;
    M::listHeroUnlock = {"001", "003"};
    M::listSkisUnlock = {"001", "002", "004"};
    M::gameGuide = "NO";
    M::dataMissionsUse = "1;3;20;0;500";
    M::dataChallengeUse = "WORD;2;3";
    M::dataMissionsOld = "0;1;10;1;2";
    M::dataChallengeOld = "RUN;0;100";
    M::clickRate = 1;
    M::coinMaxInvite = 4700;
    M::bonusFacebook = "Yes";
    M::bonusFirst = 1;
    M::bonusWin = 2;
    M::totalWin = 9;
    M::namePlayOnline = "Runner7";
    M::nameRoomOnline = "Room42";
    M::indexLanguage = 4;
    M::volumeBackground = 0;
    M::volumeAction = 0;
    M::reducedEffect = 2;
    M::valueSensitivity = 85;
    M::countryEnemy = 0;
    M::curvedWorld = 0;
    // The loop works because the savers share one signature, which lets auto deduce a single
    // function pointer type from the list. One saver may cover several fields: SaveSettingValue,
    // for instance, stores both the music volume and the sensitivity.
    for (auto save : {M::SaveScore,
                      M::SaveCoin,
                      M::SaveKey,
                      M::SaveSkis,
                      M::SaveHeadStart,
                      M::SaveScoreBooster,
                      M::SaveBodyHero,
                      M::SaveSkisHero,
                      M::SaveLevelRocket,
                      M::SaveLevelPower,
                      M::SaveLevelMagnet,
                      M::SaveLevelXPoint,
                      M::SaveLevelCable,
                      M::SaveLevelSkis,
                      M::SaveListHeroUnlock,
                      M::SaveListSkisUnlock,
                      M::SaveGameGuide,
                      M::SaveDataMissions,
                      M::SaveDataChallenge,
                      M::SaveDataMissionsOld,
                      M::SaveDataChallengeOld,
                      M::SaveRateGame,
                      M::SaveCheckInviteFB,
                      M::SaveBonusFacebook,
                      M::SaveBonusWinFirst,
                      M::SaveNetworkNamePlay,
                      M::SaveNetworkNameRoom,
                      M::SaveSettingValue}) {
        save();
    }
    // The score is stored as a whole number, rounded and not cut: 4321.6 becomes "4322". That is
    // why the check after the relaunch expects 4322 and not the value set above.
    EXPECT_EQ(PrefsStore::GetString("SaveScore"), "4322");
    EXPECT_EQ(PrefsStore::GetString("SaveHeroUnlock"), "001;003");
    // The language is stored as its code, not as its index, so index 4 appears as "ES" and is
    // turned back into 4 on load.
    EXPECT_EQ(PrefsStore::GetString("SaveSetLanguage"), "ES");

    Relaunch();
    EXPECT_FLOAT_EQ(M::totalScore, 4322.0f);
    EXPECT_EQ(M::totalCoin, 1250);
    EXPECT_EQ(M::totalKey, 7);
    EXPECT_EQ(M::totalSkis, 12);
    EXPECT_EQ(M::totalHeadStart, 4);
    EXPECT_EQ(M::totalScoreBooster, 2);
    EXPECT_EQ(M::codeHeroUse, "003");
    EXPECT_EQ(M::codeSkisUse, "004");
    EXPECT_EQ(M::levelUpgradeRocket, 1);
    EXPECT_EQ(M::levelUpgradePower, 2);
    EXPECT_EQ(M::levelUpgradeMagnet, 3);
    EXPECT_EQ(M::levelUpgradeXPoint, 4);
    EXPECT_EQ(M::levelUpgradeCable, 5);
    EXPECT_EQ(M::levelUpgradeSkis, 6);
    EXPECT_EQ(M::listHeroUnlock, (StringList{"001", "003"}));
    EXPECT_EQ(M::listSkisUnlock, (StringList{"001", "002", "004"}));
    EXPECT_EQ(M::gameGuide, "NO");
    EXPECT_EQ(M::dataMissionsUse, "1;3;20;0;500");
    EXPECT_EQ(M::dataChallengeUse, "WORD;2;3");
    EXPECT_EQ(M::dataMissionsOld, "0;1;10;1;2");
    EXPECT_EQ(M::dataChallengeOld, "RUN;0;100");
    EXPECT_EQ(M::clickRate, 1);
    EXPECT_EQ(M::bonusFacebook, "Yes");
    EXPECT_EQ(M::bonusFirst, 1);
    EXPECT_EQ(M::bonusWin, 2);
    EXPECT_EQ(M::totalWin, 9);
    EXPECT_EQ(M::namePlayOnline, "Runner7");
    EXPECT_EQ(M::nameRoomOnline, "Room42");
    EXPECT_EQ(M::indexLanguage, 4);
    EXPECT_EQ(M::volumeBackground, 0);
    EXPECT_EQ(M::volumeAction, 0);
    EXPECT_EQ(M::reducedEffect, 2);
    EXPECT_EQ(M::valueSensitivity, 85);
    EXPECT_EQ(M::countryEnemy, 0);
    EXPECT_EQ(M::curvedWorld, 0);
    EXPECT_EQ(M::coinMaxInvite, 4700);  // same day: the cap is not renewed
}

// Counts go through a float on their way to text. A float has 24 significant bits, so whole
// numbers above 16777216 are no longer all exact.
TEST_F(StateTest, CountsPassThroughSinglePrecision) {
    M::LoadDataSave();
    // This is 2^24 + 1, the first whole number a float cannot hold; it lies midway between two
    // floats and rounds to the even one, 16777216.
    M::totalCoin = 16777217;
    M::SaveCoin();
    EXPECT_EQ(PrefsStore::GetString("SaveCoin"), "16777216");
    // As a float the largest int rounds up to 2147483648, one more than an int can hold, so the
    // load has to bring it back into range. The bound below leaves room for 2147483520, the
    // nearest smaller float.
    M::totalCoin = 2147483647;
    M::SaveCoin();
    Relaunch();
    EXPECT_GT(M::totalCoin, 2147483000);  // stays positive
}

// A device language other than English is taken on the first load and locked by storing
// autoCheckLang as 0. Later starts then follow the stored code, whatever the device reports.
TEST_F(StateTest, DeviceLanguageIsChosenOnceAndKept) {
    vel::Device::SetSystemLanguage("Russian");
    M::LoadDataSave();
    EXPECT_EQ(M::indexLanguage, 1);
    EXPECT_EQ(M::autoCheckLang, 0);
    EXPECT_EQ(M::fbName, "Без имени");
    EXPECT_EQ(PrefsStore::GetString("SaveCheckLanguage"), "0");
    EXPECT_EQ(PrefsStore::GetString("SaveSetLanguage"), "RU");

    vel::Device::SetSystemLanguage("English");
    Relaunch();
    EXPECT_EQ(M::indexLanguage, 1);
    vel::Device::SetSystemLanguage("Japanese");
    Relaunch();
    EXPECT_EQ(M::indexLanguage, 1);

    // A stored choice that fails its check reads as the "EN" default.
    PrefsStore::DeleteKey("SaveSetLanguagemh");
    PrefsStore::Save();
    Relaunch();
    // The device still reports Japanese, but the stored lock is untouched, so the failed code
    // falls back to index 0 without a new automatic choice.
    EXPECT_EQ(M::indexLanguage, 0);
}

// Covers the starts where no lock is stored yet. With an English or unknown device the stored code
// decides, and a missing or unknown code gives 0; the other devices listed here bring their own
// index, such as German 3.
TEST_F(StateTest, LanguageWithoutAutomaticChoiceFollowsTheStoredCode) {
    struct Case {
        const char* device;
        const char* stored;  // nullptr: nothing stored
        int index;
    };
    const Case cases[] = {
        {"English", nullptr, 0},  // "US" is not a language code: English by default
        {"English", "DE", 3},
        {"English", "XX", 0},
        {"Unknown", nullptr, 0},
        {"German", nullptr, 3},
        {"ChineseTraditional", nullptr, 9},
        {"Vietnamese", nullptr, 10},
    };
    for (const auto& c : cases) {
        // Clears the lock and code left by the previous case, which would otherwise decide the
        // language of this one.
        SaveLoadData::DeleteAllVar();
        vel::Device::SetSystemLanguage(c.device);
        StartProcess();
        // The key has to be in place before SaveData, because the check copy is made with it. It
        // equals the key that loading derives from the device identifier, so the stored code
        // passes its check.
        SaveLoadData::khoaBiMat = "a1b2c";
        if (c.stored) SaveLoadData::SaveData("SaveSetLanguage", c.stored, true);
        M::LoadDataSave();
        EXPECT_EQ(M::indexLanguage, c.index) << c.device << " " << (c.stored ? c.stored : "-");
    }
    // An English device stores no automatic choice.
    SaveLoadData::DeleteAllVar();
    vel::Device::SetSystemLanguage("English");
    Relaunch();
    EXPECT_FALSE(PrefsStore::HasKey("SaveCheckLanguage"));
    // 1 means the choice is still open, so a later start on a device with another language can
    // make it.
    EXPECT_EQ(M::autoCheckLang, 1);
}

// The automatic choice can come long after the player has saved settings. If it stored the
// settings before the saved ones were read, default values would overwrite them.
TEST_F(StateTest, LateAutomaticLanguageChoiceKeepsThePlayersSettings) {
    // An English device never locks the language; the player turns the music off.
    M::LoadDataSave();
    M::volumeBackground = 0;
    M::valueSensitivity = 90;
    M::SaveSettingValue();
    // Months later the phone is switched to French.
    vel::Device::SetSystemLanguage("French");
    Relaunch();
    EXPECT_EQ(M::indexLanguage, 2);
    EXPECT_EQ(M::volumeBackground, 0);
    EXPECT_EQ(M::valueSensitivity, 90);
    // The second restart matters: the first shows what was loaded, this one shows that the late
    // choice did not store a different volume.
    Relaunch();
    EXPECT_EQ(M::volumeBackground, 0);
    EXPECT_EQ(PrefsStore::GetString("SaveSetLanguage"), "FR");
}

// A stored date that differs from today in either direction counts as a new day, so a clock set
// back renews the missions as well.
TEST_F(StateTest, NewCalendarDayBringsNewMissionsAndChallenges) {
    struct Case {
        int year, month, day;
        bool fresh;
    };
    const Case cases[] = {
        {2024, 5, 10, false},  // same day again
        {2024, 5, 11, true},   // next day
        {2024, 5, 9, true},    // the clock went back a day
        {2023, 5, 11, true},   // same day and month, other year
    };
    for (const auto& c : cases) {
        SetToday(2024, 5, 10);
        Relaunch();
        // The date is kept as day;month;year without leading zeros, and this start sets the
        // starting point for the case.
        EXPECT_EQ(PrefsStore::GetString("SaveOldDay"), "10;5;2024");
        // A partly used cap makes the renewal visible: it stays 100 on the same day and goes back
        // to 5000 on a new one.
        M::coinMaxInvite = 100;
        M::SaveCheckInviteFB();
        SetToday(c.year, c.month, c.day);
        Relaunch();
        EXPECT_EQ(M::newMissions, c.fresh) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(M::newChallenge, c.fresh);
        EXPECT_EQ(M::coinMaxInvite, c.fresh ? 5000 : 100);
        Relaunch();  // the second start on that day is not new
        EXPECT_FALSE(M::newMissions);
        EXPECT_EQ(M::coinMaxInvite, c.fresh ? 5000 : 100);
    }
}

// Lowering the stored version makes the next start migrate: terrain type, index, run point and
// codes return to their defaults, while the hero point is kept.
TEST_F(StateTest, NewSaveFormatForgetsTheRunPositionButNotTheHeroPoint) {
    auto storePosition = [] {
        M::indexTypeTerrain = 2;
        M::indexRunTerrain = 5;
        M::pointRunTerrain = -12.5f;
        M::pointHeroTerrain = 0.75f;
        M::listCodeTerrain = "A00;B03";
        M::SaveIndexTypeTerrain();
        M::SaveIndexRunTerrain();
        M::SavePointRunTerrain();
        M::SavePointHeroTerrain();
        M::SaveCodeRunTerrain();
    };
    M::LoadDataSave();
    EXPECT_EQ(PrefsStore::GetInt("SaveVersionCode", 0), 2);
    storePosition();
    Relaunch();  // same build
    EXPECT_EQ(M::indexTypeTerrain, 2);
    EXPECT_EQ(M::indexRunTerrain, 5);
    EXPECT_FLOAT_EQ(M::pointRunTerrain, -12.5f);
    EXPECT_EQ(M::listCodeTerrain, "A00;B03");

    PrefsStore::SetInt("SaveVersionCode", 1);  // written by an older build
    PrefsStore::Save();
    Relaunch();
    EXPECT_EQ(M::indexTypeTerrain, 0);
    EXPECT_EQ(M::indexRunTerrain, 0);
    EXPECT_FLOAT_EQ(M::pointRunTerrain, 0.0f);
    EXPECT_EQ(M::listCodeTerrain, "");
    EXPECT_FLOAT_EQ(M::pointHeroTerrain, 0.75f);
    // The check copy, stored under the same name with "mh" added, has to go together with its
    // value.
    EXPECT_FALSE(PrefsStore::HasKey("SaveCodeRunTerrainmh"));
    // Starting again without a load shows that the new version number was itself stored, so the
    // migration does not repeat at every start.
    StartProcess();
    EXPECT_EQ(PrefsStore::GetInt("SaveVersionCode", 0), 2);
}

TEST_F(StateTest, RunPointsAreStoredInThousandths) {
    struct Case {
        float value;
        const char* text;
        float back;
    };
    const Case cases[] = {{-0.75f, "-750", -0.75f},
                          {1.0004f, "1000", 1.0f},
                          {0.0f, "0", 0.0f},
                          {-123.4567f, "-123457", -123.457f},
                          {-0.0004f, "0", 0.0f}};
    M::LoadDataSave();
    for (const auto& c : cases) {
        M::pointRunTerrain = c.value;
        M::SavePointRunTerrain();
        EXPECT_EQ(PrefsStore::GetString("SavePointRunTerrain"), c.text);
        Relaunch();
        EXPECT_FLOAT_EQ(M::pointRunTerrain, c.back) << c.text;
    }
}

}  // namespace
}  // namespace vel::test
