// The economy's number rules: upgrade prices, the mystery box's reward table and coin
// rounding, and the caps a box's grant is cut back to (and kept at over a restart).
#include "game/progression/MysteryReward.hpp"
#include "game/progression/UpgradesController.hpp"
#include "game/state/StateFixture.hpp"

#include <gtest/gtest.h>

namespace vel::test {

// Checks the economy's number rules at their boundaries, first through the static price and reward
// functions and then through real grants. The first three tests need no game state. The last one
// works on the shared Modules stock fields: it sets a starting stock after one Relaunch, lets
// Grant change it, and relaunches again to see what was stored.
TEST(UpgradePrice, DoublesEachLevelUpToTheCapAndTheTenLevelsCost511500) {
    const int shown[] = {500, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 256000};
    int total = 0;
    for (int level = 0; level <= 10; ++level) {
        EXPECT_EQ(UpgradesController::PriceAt(level, 256000.0f), shown[level]) << "level " << level;
        // Level 10 is checked for the cap but not added, since only ten levels are bought: 500 x
        // (1 + 2 + ... + 512) = 500 x 1023 = 511500.
        if (level < 10) total += shown[level];
    }
    EXPECT_EQ(total, 511500);
    EXPECT_EQ(UpgradesController::PriceAt(40, 256000.0f), 256000) << "far past the table";
}

TEST(MysteryReward, RollsSplitFortyTwentyFifteenFifteenTen) {
    // Each kind appears at the first and last roll of its band, so a border that shifts by one
    // fails here.
    struct Case {
        int roll;
        MysteryKind kind;
    } cases[] = {{0, MysteryKind::coins},          {39, MysteryKind::coins},
                 {40, MysteryKind::keys},          {59, MysteryKind::keys},
                 {60, MysteryKind::hoverboards},   {74, MysteryKind::hoverboards},
                 {75, MysteryKind::headStarts},    {89, MysteryKind::headStarts},
                 {90, MysteryKind::scoreBoosters}, {99, MysteryKind::scoreBoosters}};
    for (const Case& c : cases) EXPECT_EQ(MysteryReward::KindOfRoll(c.roll), c.kind) << c.roll;
}

TEST(MysteryReward, CoinsComeInHundredsWithHalvesToTheEvenHundred) {
    // 150 is one and a half hundreds and goes up to 200, while 250 goes down to 200. 20 would
    // round to nothing but still pays 100.
    const int cases[][2] = {{20, 100},  {149, 100}, {150, 200}, {151, 200},
                            {250, 200}, {350, 400}, {449, 400}, {1000, 1000}};
    for (const auto& c : cases) EXPECT_EQ(MysteryReward::CoinsGranted(c[0]), c[1]) << c[0];
}

class BoxGrantTest : public StateTest {};

TEST_F(BoxGrantTest, CountsAreCutBackToTheirCapsAndStoredAtOnce) {
    Relaunch();
    Modules::totalKey = 0;
    Modules::totalHeadStart = 9;
    Modules::totalScoreBooster = 6;
    Modules::totalCoin = 50;
    // Grant returns the new stock, not the amount added: 9 + 3 = 12 is cut back to 10.
    EXPECT_EQ(MysteryReward::Grant(MysteryKind::headStarts, 3), 10);
    EXPECT_EQ(MysteryReward::Grant(MysteryKind::scoreBoosters, 2), 7);
    // The 151 is rounded to 200 before it is added to the 50 already owned.
    EXPECT_EQ(MysteryReward::Grant(MysteryKind::coins, 151), 250);
    EXPECT_EQ(MysteryReward::Grant(MysteryKind::keys, 2), 2);
    Relaunch();
    EXPECT_EQ(Modules::totalHeadStart, 10);
    EXPECT_EQ(Modules::totalScoreBooster, 7);
    EXPECT_EQ(Modules::totalCoin, 250);
    EXPECT_EQ(Modules::totalKey, 2);
}

}  // namespace vel::test
