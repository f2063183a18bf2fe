// Hand-edited, damaged and swollen preference stores through the real game: the
// player's coins, keys and best score must come through whatever sits beside them.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vel::test {
namespace {

const char* kToPlay = "until scene == \"Play\" 15\ndump\n";

// A player well into the game.
const std::map<std::string, std::string> kProgress = {
    {"SaveCoin", "4321"}, {"SaveKey", "77"}, {"SaveScore", "1290"}, {"SaveGameGuide", "NO"}};

// The store file with `raw` JSON members spliced in right after its opening brace, so a
// member can be what no JSON library would write (an integer past 64 bits).
void SpliceIntoStore(const TempDir& dir, const std::string& raw) {
    const auto file = dir.path() / "prefs.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const auto brace = text.find('{');
    ASSERT_NE(brace, std::string::npos);
    text.insert(brace + 1, raw + ",");
    std::ofstream(file, std::ios::trunc) << text;
}

bool KeptAside(const TempDir& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().filename().string().find("corrupt") != std::string::npos) return true;
    }
    return false;
}

TEST(HostileStore, OneOddlyTypedEntryLosesOnlyItself) {
    struct Case {
        const char* what;
        std::string raw;
        const char* key;  // the odd entry, gone from the store the game writes back
    } cases[] = {
        {"fraction in a key the game uses", R"("SaveSkyEffect": 1.5)", nullptr},
        {"list", R"("Extra": [1, 2, {"deep": [[]]}])", "Extra"},
        {"object", R"("Extra": {"SaveCoin": "1"})", "Extra"},
        {"null", R"("CodeCountrymh": null)", nullptr},
        {"flag", R"("Extra": true)", "Extra"},
        {"integer past 64 bits", R"("SaveTotalUseGame": 123456789012345678901234567890)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir prefs;
        SeedPrefs(prefs, kProgress);
        SpliceIntoStore(prefs, c.raw);

        GameRun run = RunGame({"--lang", "English"}, kToPlay, prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const vel::Json& m = run.last()["modules"];
        EXPECT_EQ(m["totalCoin"], 4321);
        EXPECT_EQ(m["totalKey"], 77);
        EXPECT_EQ(m["totalScore"], 1290.0);
        EXPECT_EQ(m["gameGuide"], "NO");
        EXPECT_FALSE(KeptAside(prefs)) << "the store was whole enough to use";
        EXPECT_NE(run.stderrText.find("entr"), std::string::npos) << "the odd entry is logged";
        if (c.key) {
            EXPECT_FALSE(ReadPrefs(prefs.path()).contains(c.key));
        }
    }
}

TEST(HostileStore, StoredNumbersLoadWithinTheirRange) {
    // Each value passes its check copy: only its range is wrong.
    struct Case {
        const char* key;
        const char* stored;
        const char* field;
        vel::Json expected;
    } cases[] = {
        {"SaveCoin", "-5000", "totalCoin", 0},
        {"SaveKey", "99999999999", "totalKey", 2147483520},
        {"SaveScore", "4294967301", "totalScore", 2147483520.0},
        {"SaveSkis", "-1", "totalSkis", 0},
        {"SaveHeadStart", "4294967301", "totalHeadStart", 10},
        {"SaveScoreBooster", "8", "totalScoreBooster", 7},
        {"SaveLevelMagnet", "11", "levelUpgradeMagnet", 10},
        {"SaveLevelRocket", "-2", "levelUpgradeRocket", 0},
        {"SaveLevelPower", "1-2", "levelUpgradePower", 0},  // no number: the default
        {"SaveSetVolumeBG", "7", "volumeBackground", 1},
        {"SaveSensitivity", "-40", "valueSensitivity", 0},
        {"SaveIndexRunTerrain", "-9", "indexRunTerrain", 0},
        {"SaveBonusWinFirst", "5;-3;99999999999", "totalWin", 2147483520},
    };
    TempDir prefs;
    std::map<std::string, std::string> values = {{"SaveGameGuide", "NO"}};
    for (const Case& c : cases) values[c.key] = c.stored;
    SeedPrefs(prefs, values);
    // A plain integer preference past 32 bits is clamped, not wrapped round to 5.
    SpliceIntoStore(prefs, R"("SaveTotalUseGame": 4294967301)");

    GameRun run = RunGame({"--lang", "English"}, kToPlay, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& m = run.last()["modules"];
    for (const Case& c : cases) EXPECT_EQ(m[c.field], c.expected) << c.key << " = " << c.stored;
    EXPECT_EQ(m["bonusFirst"], 1);
    EXPECT_EQ(m["bonusWin"], 0);
    EXPECT_EQ(m["totalUseGame"], 1000);
}

TEST(HostileStore, SwollenStoreIsCutBackAndKeepsThePlayersData) {
    TempDir prefs;
    SeedPrefs(prefs, kProgress);
    // About 20 MB the game never wrote: many stray keys, and a value longer than any the
    // game keeps under a key the game uses.
    std::string raw;
    const std::string filler(10000, 'x');
    for (int i = 0; i < 2000; ++i) {
        raw += "\"Stray" + std::to_string(i) + "\": \"" + filler + "\",";
    }
    raw += "\"SaveDataMissions\": \"" + std::string(1 << 20, 'y') + "\"";
    SpliceIntoStore(prefs, raw);
    ASSERT_GT(std::filesystem::file_size(prefs.path() / "prefs.json"), 20'000'000u);

    GameRun run = RunGame({"--lang", "English"}, kToPlay, prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& m = run.last()["modules"];
    EXPECT_EQ(m["totalCoin"], 4321);
    EXPECT_EQ(m["totalKey"], 77);
    EXPECT_EQ(m["totalScore"], 1290.0);
    EXPECT_EQ(m["dataMissionsUse"], "");
    EXPECT_NE(run.stderrText.find("dropped"), std::string::npos) << "the cut is logged";

    // What the game wrote back is bounded: its own keys plus a little room for others.
    const auto size = std::filesystem::file_size(prefs.path() / "prefs.json");
    EXPECT_LT(size, 100'000u);
    const vel::Json stored = ReadPrefs(prefs.path());
    EXPECT_EQ(stored["SaveCoin"], "4321");
    EXPECT_FALSE(stored.contains("SaveDataMissions"));
    int strays = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key().rfind("Stray", 0) == 0) ++strays;
    }
    EXPECT_GT(strays, 0) << "stray keys within the room are kept, not deleted";
    EXPECT_LT(strays, 10);
}

}  // namespace
}  // namespace vel::test
