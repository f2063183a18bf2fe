// The reward shared by missions, words and the bonus-road chest, and the reading of an
// accepted record into the run fields.
#include "game/state/StateFixture.hpp"

#include "platform/core/Random.hpp"

#include <glm/glm.hpp>

#include <set>

namespace vel::test {
namespace {

using ModulesDailyTest = StateTest;

TEST_F(ModulesDailyTest, RewardsRoundCoinsCapStockAndAreStoredAtOnce) {
    struct Case {
        int kind, owned, amount, expected;
    };
    const Case cases[] = {
        {0, 0, 40, 100}, {0, 0, 149, 100},    {0, 0, 150, 200}, {0, 0, 250, 200}, {0, 0, 350, 400},
        {1, 2, 15, 17},  {2, 9990, 15, 9999}, {3, 9, 5, 10},  // head starts stop at ten
        {4, 6, 7, 7},                                         // score boosters stop at seven
    };
    Relaunch();  // a started game: the store's cipher key is this device's
    for (const Case& c : cases) {
        Modules::totalCoin = Modules::totalKey = Modules::totalSkis = 0;
        int* field[] = {&Modules::totalCoin, &Modules::totalKey, &Modules::totalSkis,
                        &Modules::totalHeadStart, &Modules::totalScoreBooster};
        *field[c.kind] = c.owned;
        Modules::BonusMissionsChallenge(c.kind, "", c.amount, glm::vec3(0.0f));
        EXPECT_EQ(*field[c.kind], c.expected) << "kind " << c.kind << " amount " << c.amount;
        // Saved the moment it changed: a fresh process reads the same.
        Relaunch();
        EXPECT_EQ(*field[c.kind], c.expected) << "kind " << c.kind << " after a restart";
    }
    // Any other kind pays nothing.
    Modules::totalCoin = 5;
    Modules::BonusMissionsChallenge(7, "", 500, glm::vec3(0.0f));
    EXPECT_EQ(Modules::totalCoin, 5);
}

TEST_F(ModulesDailyTest, AcceptedRecordsFillTheRunFieldsAndEachRunStartsFromZero) {
    Modules::dataMissionsUse = "m;2026-01-01;4;10;3;2";
    Modules::runItemMissions = 6;  // six of ten in the last run: not carried over
    Modules::ResetMissions();
    EXPECT_EQ(Modules::indexItemMissions, 4);
    EXPECT_EQ(Modules::totalItemMissions, 10);
    EXPECT_EQ(Modules::indexBonusMissions, 3);
    EXPECT_EQ(Modules::totalBonusMissions, 2);
    EXPECT_EQ(Modules::runItemMissions, 0);
    // With no active mission nothing changes.
    Modules::dataMissionsUse.clear();
    Modules::runItemMissions = 3;
    Modules::ResetMissions();
    EXPECT_EQ(Modules::runItemMissions, 3);
    EXPECT_EQ(Modules::totalItemMissions, 10);

    // A word with a repeated letter needs each of them; the amount is drawn in [min, max).
    Modules::dataChallengeUse = "c;2026-01-01;SEES;4;1,10";
    std::set<int> drawn;
    for (int i = 0; i < 400; ++i) {
        Modules::ResetChallenge();
        drawn.insert(Modules::totalBonusChallenge);
    }
    EXPECT_EQ(Modules::listTextRequire, (StringList{"S", "E", "E", "S"}));
    EXPECT_TRUE(Modules::listTextColect.empty());
    EXPECT_EQ(Modules::indexBonusChallenge, 4);
    EXPECT_EQ(*drawn.begin(), 1);
    EXPECT_EQ(*drawn.rbegin(), 9);
    Modules::dataChallengeUse = "c;2026-01-01;SEES;4;5,6";
    Modules::ResetChallenge();
    EXPECT_EQ(Modules::totalBonusChallenge, 5);
    // Finished word, no active record: the letters stay, so its tokens stay away.
    Modules::listTextColect = Modules::listTextRequire;
    Modules::dataChallengeUse.clear();
    Modules::ResetChallenge();
    EXPECT_EQ(Modules::listTextRequire.size(), 4u);
    EXPECT_EQ(Modules::listTextColect.size(), 4u);
}

}  // namespace
}  // namespace vel::test
