// The race result rules: win milestones, counted wins, one result per race.
#include "game/online/RunEffectViewEnemy.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"

namespace vel::test {
namespace {

TEST(WinMilestone, PaysEachTierOnceWithCatchUp) {
    struct Case {
        int totalWin, bonusWin, coins, after, tier;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0},       {2, 0, 0, 0, 0},       {3, 0, 1000, 1, 3},    {4, 1, 0, 1, 0},
        {9, 1, 0, 1, 0},       {10, 1, 5000, 2, 10},  {10, 0, 6000, 2, 10},  {29, 2, 0, 2, 0},
        {30, 2, 10000, 3, 30}, {30, 1, 15000, 3, 30}, {30, 0, 16000, 3, 30}, {31, 3, 0, 3, 0},
        {100, 3, 0, 3, 0},
    };
    for (const Case& c : cases) {
        const WinMilestone m = RunEffectViewEnemy::Milestone(c.totalWin, c.bonusWin);
        EXPECT_EQ(m.bonusCoins, c.coins) << c.totalWin << "/" << c.bonusWin;
        EXPECT_EQ(m.bonusWin, c.after) << c.totalWin << "/" << c.bonusWin;
        EXPECT_EQ(m.tier, c.tier) << c.totalWin << "/" << c.bonusWin;
    }
}

class RaceResultTest : public StateTest {
  protected:
    RunEffectViewEnemy* Panel() {
        vel::GameObject* g = vel::GameObject::Create("PanelViewEnemy");
        Modules::panelViewEnemy = g;
        auto* v = g->AddComponent<RunEffectViewEnemy>();
        g->SetActive(false);  // the result may come before the panel was shown
        return v;
    }
};

TEST_F(RaceResultTest, OneResultPerRaceAndNoCountPastTheHundredthWin) {
    RunEffectViewEnemy* v = Panel();
    Modules::totalWin = 100;
    Modules::startViewOnline = true;
    v->StartView(true);
    v->StartView(false);  // the second drop callback of the same race
    EXPECT_TRUE(Modules::panelViewEnemy->activeSelf());
    EXPECT_EQ(Modules::winNow, 1);
    EXPECT_EQ(Modules::loseNow, 0);
    EXPECT_EQ(Modules::totalWin, 100);
    EXPECT_EQ(v->bonusCoins, 0);

    // The next race starts clean.
    v->ResetView();
    v->StartView(false);
    EXPECT_EQ(Modules::loseNow, 1);
    EXPECT_FALSE(v->mesWin);
}

}  // namespace
}  // namespace vel::test
