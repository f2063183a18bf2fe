// The chest at the end of the bonus road pays one of four rewards through the shared
// reward routine: 15 keys, 15 hoverboards, 10 head starts or 7 score boosters.
#include "game/runner/RunnerFixture.hpp"

#include <set>

namespace vel::test {
namespace {

using BonusChestTest = RunnerTest;

TEST_F(BonusChestTest, EachChestPaysOneOfTheFourRewards) {
    HeroController& h = StartRun();
    std::set<int> kinds;
    for (int i = 0; i < 40; ++i) {
        Modules::totalKey = Modules::totalSkis = Modules::totalHeadStart =
            Modules::totalScoreBooster = 0;
        Modules::statusGame = StatusGame::play;
        Modules::useBonus = true;
        h.RunFunctionItem(TypeItems::boxBonus, 0.0f, false);
        const int paid[] = {Modules::totalKey, Modules::totalSkis, Modules::totalHeadStart,
                            Modules::totalScoreBooster};
        const int expected[] = {15, 15, 10, 7};
        int kind = -1;
        for (int k = 0; k < 4; ++k) {
            if (paid[k] == 0) continue;
            EXPECT_EQ(kind, -1) << "one reward per chest";
            EXPECT_EQ(paid[k], expected[k]);
            kind = k;
        }
        ASSERT_NE(kind, -1) << "chest " << i << " paid nothing";
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds.size(), 4u);
    // Off the bonus road a chest pays nothing.
    Modules::totalKey = Modules::totalSkis = 0;
    Modules::statusGame = StatusGame::play;
    Modules::useBonus = false;
    h.RunFunctionItem(TypeItems::boxBonus, 0.0f, false);
    EXPECT_EQ(Modules::totalKey + Modules::totalSkis, 0);
}

}  // namespace
}  // namespace vel::test
