// Power-ups on the hero on the real frame loop: pickups through real triggers, timers with
// upgrade levels, flights, the multiplier, the worn models, the bonus road and the balloon.
#include "RunnerFixture.hpp"

#include "game/runner/PanelShowUseItem.hpp"
#include "game/state/SaveLoadData.hpp"
#include "game/track/MoveToMagnet.hpp"
#include "platform/io/PrefsStore.hpp"

#include <unistd.h>

#include <filesystem>

namespace vel::test {
namespace {

// Adds what these tests need on top of a plain run: the power-up models, a board model and a way
// to ask what the hero is wearing.
class PowerUpTest : public RunnerTest {
  protected:
    HeroController& Run() {
        HeroController& h = StartRun();
        // EXPECT is used because a fatal ASSERT works only in functions that return void.
        EXPECT_TRUE(LoadPowerUpModels());
        h.mySkis = Spawn("boards/001.json");
        h.mySkis->SetActive(false);
        return h;
    }
    // A child already marked for destruction counts as taken off. One that is merely hidden still
    // counts as worn, so a test that cares about visibility must check activeSelf itself.
    bool Worn(const char* name) const {
        const vel::GameObject* g = Modules::GetChildObject(&hero_->gameObject(), name);
        return g && !g->destroying();
    }
};

// The default branch serves the hoverboard, so a kind that is not listed would also get the
// board's flag. Pass only the six timed kinds.
bool* FlagOf(TypeItems kind) {
    switch (kind) {
        case TypeItems::sneaker:
            return &Modules::usePower;
        case TypeItems::magnet:
            return &Modules::useMagnet;
        case TypeItems::xpoint:
            return &Modules::useXPoint;
        case TypeItems::jetpack:
            return &Modules::useRocket;
        case TypeItems::hoverbike:
            return &Modules::useCable;
        default:
            return &Modules::useSkis;
    }
}

TEST_F(PowerUpTest, DurationsFollowTheUpgradeLevel) {
    struct Case {
        TypeItems kind;
        int* level;
        // Shortest and longest time in seconds that can be drawn before upgrades are added.
        glm::vec2 base;
        const char* model;  // worn while it runs
    };
    const Case cases[] = {
        {TypeItems::sneaker, &Modules::levelUpgradePower, {5, 10}, "ShoeLeft"},
        {TypeItems::magnet, &Modules::levelUpgradeMagnet, {5, 10}, "Magnet"},
        {TypeItems::xpoint, &Modules::levelUpgradeXPoint, {5, 10}, nullptr},
        {TypeItems::hoverboard, &Modules::levelUpgradeSkis, {10, 12}, "Skis"},
        {TypeItems::jetpack, &Modules::levelUpgradeRocket, {5, 10}, "Rocket"},
        {TypeItems::hoverbike, &Modules::levelUpgradeCable, {5, 10}, "Cable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        HeroController& h = Run();
        Modules::distanceEnemy = 2;
        *c.level = 2;
        // The board starts through UseSkis, because picking up a hoverboard item adds to the stock
        // instead of putting one on.
        if (c.kind == TypeItems::hoverboard)
            h.UseSkis();
        else
            h.RunFunctionItem(c.kind, 0.0f, false);
        ASSERT_TRUE(*FlagOf(c.kind));
        PanelShowUseItem* panel = PanelShowUseItem::Find(c.kind);
        ASSERT_NE(panel, nullptr);
        // At level 2 the range 5 to 10 becomes 11 to 16, and the hoverboard's 10 to 12 becomes 16
        // to 18.
        const float lo = c.base.x + 6.0f, hi = c.base.y + 6.0f;  // two levels of 3 s
        // totalTime counts fixed steps, so it is multiplied by the step length to give seconds.
        const float drawn = static_cast<float>(panel->totalTime) * vel::Time::fixedDeltaTime();
        EXPECT_GE(drawn, lo);
        EXPECT_LE(drawn, hi);
        EXPECT_FLOAT_EQ(drawn, std::round(drawn)) << "whole seconds";
        if (c.model) {
            EXPECT_TRUE(Worn(c.model));
        }
        Seconds(drawn - 0.2f);
        EXPECT_TRUE(*FlagOf(c.kind)) << "still running just before its time";
        // Timed ones end 0.3 s after the timer with the panel's close; flights when the
        // hero comes down after it.
        const bool flight = c.kind == TypeItems::jetpack || c.kind == TypeItems::hoverbike;
        // Starting 0.2 s before the end, 0.6 s reaches 0.4 s past it, enough for the 0.3 s close.
        // A flight gets 1.3 s past it.
        Seconds(flight ? 1.5f : 0.6f);
        EXPECT_FALSE(*FlagOf(c.kind));
        EXPECT_EQ(PanelShowUseItem::Find(c.kind), nullptr);
        // Lets the model's removal complete before Worn looks for it.
        Frames(1);
        if (c.model) {
            EXPECT_FALSE(Worn(c.model));
        }
        if (flight) {
            EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
            // The flight's flag falls before the hero is down, so the landing has its own wait.
            EXPECT_TRUE(RunUntil([&h] { return h.statusHero == StatusHero::run; }, 4.0f))
                << "landed";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PowerUpTest, CoinsAndKeysThroughTheirTriggers) {
    Run();
    ItemInformation* coin = Item(TypeItems::coin, {0.0f, 1.0f, 6.0f}, 20.0f);
    ItemInformation* hidden = Item(TypeItems::coin, {0.0f, 1.0f, 10.0f}, 20.0f);
    // Hiding the first child makes this a coin that is not revealed. Its trigger still passes the
    // hero, and the coin must stay active and uncounted.
    hidden->gameObject().children().front()->SetActive(false);  // not revealed yet
    ItemInformation* key = Item(TypeItems::key, {0.0f, 1.0f, 14.0f}, 20.0f);
    // Keys are compared with their value before the pickup, so the check does not depend on how
    // many there were.
    const int keys = Modules::totalKey;
    Seconds(1.0f);
    EXPECT_EQ(Modules::coinPlayer, 1) << "the hidden row is not taken";
    EXPECT_FALSE(coin->gameObject().activeSelf());
    EXPECT_FALSE(coin->startNow);
    EXPECT_TRUE(hidden->gameObject().activeSelf());
    EXPECT_EQ(Modules::totalKey, keys + 1);
    EXPECT_FALSE(key->gameObject().activeSelf());
}

TEST_F(PowerUpTest, ItemsOutsidePlayStayOnTheTrack) {
    Run();
    Modules::statusGame = StatusGame::pause;
    // The coin is placed right at the hero, so contact is certain to be offered and only the
    // paused state can be what refuses it.
    ItemInformation* coin = Item(TypeItems::coin, {0.0f, 1.0f, 0.0f});
    Frames(3);
    EXPECT_EQ(Modules::coinPlayer, 0);
    EXPECT_TRUE(coin->gameObject().activeSelf());
}

TEST_F(PowerUpTest, StockCountersStopAtTheirCaps) {
    HeroController& h = Run();
    Modules::totalScoreBooster = Modules::maxScorebooster;
    // Head starts begin one below their cap, so the first pass reaches it and the second must
    // change nothing. The other two capped counters start full.
    Modules::totalHeadStart = Modules::maxHeadstart - 1;
    Modules::totalSkis = Modules::maxHoverboard;
    for (int i = 0; i < 2; ++i) {
        h.RunFunctionItem(TypeItems::scoreBooster, 0.0f, false);
        h.RunFunctionItem(TypeItems::headStart, 0.0f, false);
        h.RunFunctionItem(TypeItems::hoverboard, 0.0f, false);
        h.RunFunctionItem(TypeItems::mysteryBox, 0.0f, false);
    }
    EXPECT_EQ(Modules::totalScoreBooster, Modules::maxScorebooster);
    EXPECT_EQ(Modules::totalHeadStart, Modules::maxHeadstart);
    EXPECT_EQ(Modules::totalSkis, Modules::maxHoverboard);
    // Mystery boxes are not held back here: both passes count.
    EXPECT_EQ(Modules::totalMysteryBox, 2);
}

TEST_F(PowerUpTest, StockPickedUpOnTheTrackIsInTheStoreAtOnce) {
    HeroController& h = Run();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-stock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(vel::PrefsStore::Open(dir));
    struct Case {
        TypeItems kind;
        const char* key;
        const int* count;
    };
    for (const Case c :
         {Case{TypeItems::key, "SaveKey", &Modules::totalKey},
          Case{TypeItems::hoverboard, "SaveSkis", &Modules::totalSkis},
          Case{TypeItems::headStart, "SaveHeadStart", &Modules::totalHeadStart},
          Case{TypeItems::scoreBooster, "SaveScoreBooster", &Modules::totalScoreBooster}}) {
        h.RunFunctionItem(c.kind, 0.0f, false);
        // Read back straight after the pickup, with no pause, frame or explicit save in between,
        // so the pickup itself must have written the value. The count is read through its pointer
        // after the pickup and so includes it.
        EXPECT_EQ(SaveLoadData::LoadData(c.key, true), std::to_string(*c.count)) << c.key;
    }
    // The store is closed before its directory is deleted, so it no longer works on files that are
    // gone.
    vel::PrefsStore::Close();
    std::filesystem::remove_all(dir);
}

// Follows the multiplier through one run: 1, then 2 with the booster, 4 when doubled, still 4
// after a second pickup and 2 again when the doubling ends.
TEST_F(PowerUpTest, MultiplierDoublesOnceAndABoosterAddsOneForTheRun) {
    HeroController& h = Run();
    h.RunFunctionItem(TypeItems::scoreBooster, 0.0f, true);  // from stock
    EXPECT_EQ(Modules::xPointPlayer, 2);
    h.RunFunctionItem(TypeItems::xpoint, 0.0f, false);
    EXPECT_EQ(Modules::xPointPlayer, 4);
    Seconds(3.0f);
    PanelShowUseItem* panel = PanelShowUseItem::Find(TypeItems::xpoint);
    ASSERT_NE(panel, nullptr);
    // Three seconds are about 150 steps of 0.02 s, so the timer is well above 100 and its return
    // to 0 below is a real restart.
    ASSERT_GT(panel->runTimeCool, 100);
    h.RunFunctionItem(TypeItems::xpoint, 0.0f, false);
    EXPECT_EQ(Modules::xPointPlayer, 4) << "a second pickup only restarts the timer";
    EXPECT_EQ(panel->runTimeCool, 0);
    EXPECT_EQ(PanelShowUseItem::Panels().size(), 1u);
    // Outlasts the longest time even at level 2, which is 16 s, together with the 0.3 s close.
    Seconds(17.0f);
    EXPECT_FALSE(Modules::useXPoint);
    EXPECT_EQ(Modules::xPointPlayer, 2) << "the booster's +1 stays";
}

// Starts a board and a magnet around a jetpack flight, then lets a cable ride replace the jetpack.
// The two ground timers must stand still until the landing, while the run clip changes with each
// combination.
TEST_F(PowerUpTest, TimersPauseDuringAFlightAndTheLookFollows) {
    HeroController& h = Run();
    Modules::totalSkis = 1;
    h.UseSkis();
    h.RunFunctionItem(TypeItems::jetpack, 0.0f, false);
    EXPECT_FALSE(Worn("Skis") && Modules::GetChildObject(&h.gameObject(), "Skis")->activeSelf())
        << "the board is put away for the flight";
    h.RunFunctionItem(TypeItems::magnet, 0.0f, false);
    EXPECT_EQ(h.typeAniRun, TypeAniRun::runRocketMagnet);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 2.0f);
    // In these 3 s the jetpack's timer moves by about 150 steps while the other two stay at 0, so
    // the pause applies to them and not to the flight.
    Seconds(3.0f);
    EXPECT_EQ(PanelShowUseItem::Find(TypeItems::magnet)->runTimeCool, 0);
    EXPECT_EQ(PanelShowUseItem::Find(TypeItems::hoverboard)->runTimeCool, 0);
    EXPECT_GT(PanelShowUseItem::Find(TypeItems::jetpack)->runTimeCool, 90);
    EXPECT_NEAR(HeroPos().y, h.jumpRocketHeight, 0.01f) << "held at flight height";

    // A cable ride takes over: the rocket goes at once, the hero stays up.
    h.RunFunctionItem(TypeItems::hoverbike, 0.0f, false);
    EXPECT_FALSE(Modules::useRocket);
    EXPECT_TRUE(Modules::useCable);
    EXPECT_EQ(h.typeAniRun, TypeAniRun::runCableMagnet);
    Frames(1);
    EXPECT_FALSE(Worn("Rocket"));
    EXPECT_TRUE(Worn("Cable"));
    // The ride's length is drawn at random, so the wait is worked out from the panel's total, at
    // 0.02 s a step.
    const float cable =
        static_cast<float>(PanelShowUseItem::Find(TypeItems::hoverbike)->totalTime) * 0.02f;
    Seconds(cable - 0.5f);
    EXPECT_NEAR(HeroPos().y, h.jumpCableHeight, 0.01f);
    ASSERT_TRUE(RunUntil([] { return !Modules::useCable; }, 2.0f));
    ASSERT_TRUE(RunUntil([&h] { return !h.checkFalling; }, 6.0f)) << "landed";
    // Board and magnet are both still running, since their timers stood still in the air, so the
    // clip for the two together comes back.
    EXPECT_EQ(h.typeAniRun, TypeAniRun::runSkisMagnet);
    EXPECT_EQ(h.mesAniRunNow, TypeAniRun::runSkisMagnet);
    EXPECT_TRUE(Modules::GetChildObject(&h.gameObject(), "Skis")->activeSelf())
        << "the board is back when the run clip returns";
    // One second is about 50 steps; a count above 40 shows that the paused timer has resumed.
    Seconds(1.0f);
    EXPECT_GT(PanelShowUseItem::Find(TypeItems::magnet)->runTimeCool, 40) << "timers run again";
}

TEST_F(PowerUpTest, TrampolineLaunchesHoversAndLands) {
    Run();
    HeroController& h2 = *hero_;
    ItemInformation* tramp = Item(TypeItems::trampoline, {0.0f, 0.5f, 6.0f}, 20.0f);
    ASSERT_TRUE(RunUntil([] { return Modules::useJumper; }, 1.0f));
    EXPECT_TRUE(tramp->gameObject().activeSelf()) << "the trampoline stays";
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.5f);
    EXPECT_TRUE(PanelShowUseItem::Panels().empty()) << "no timer: it ends at its landing";
    // The launch is over as soon as the fall begins: the flag and the 1.5 speed are already reset
    // at that point, and the landing is awaited separately below.
    ASSERT_TRUE(RunUntil([&h2] { return h2.checkFalling; }, 5.0f));
    EXPECT_FALSE(Modules::useJumper);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    EXPECT_TRUE(
        RunUntil([&h2] { return h2.statusHero == StatusHero::run && !h2.checkFalling; }, 5.0f));
}

TEST_F(PowerUpTest, HoverboardFromStockIsRefusedWhenItCannotStart) {
    HeroController& h = Run();
    Modules::totalSkis = 0;
    h.UseSkis();
    EXPECT_FALSE(Modules::useSkis) << "no stock";
    Modules::totalSkis = 2;
    // Only the flag is set, which is enough to have the board refused without a real flight.
    Modules::useRocket = true;
    h.UseSkis();
    EXPECT_FALSE(Modules::useSkis) << "during a flight";
    Modules::useRocket = false;
    h.UseSkis();
    EXPECT_TRUE(Modules::useSkis);
    EXPECT_EQ(h.typeAniRun, TypeAniRun::runSkis);
    h.UseSkis();
    // The stock went from 2 to 1, so neither the refused call during the flight nor this repeated
    // one cost a board.
    EXPECT_EQ(Modules::totalSkis, 1) << "not twice";
}

// The shipped shoes carry their own coin attractor: it picks up the coins of the hero's
// lane that a power jump carries him over, and leaves the next lane alone.
TEST_F(PowerUpTest, WornShoesPickUpTheCoinsJumpedOverInTheirLaneOnly) {
    HeroController& h = Run();
    Modules::distanceEnemy = 2;
    h.RunFunctionItem(TypeItems::sneaker, 0.0f, false);
    ASSERT_TRUE(Worn("ShoeLeft"));
    // These counters add up across runs, so the test compares them with their values before the
    // jump.
    const int taken = MoveToMagnet::coinsTaken, fromSide = MoveToMagnet::coinsTakenFromSide;
    // Two parallel rows of eight coins, from z = 6 to 6 + 1.5 x 7 = 16.5, one in the hero's lane
    // and one 5 units to the right.
    for (int i = 0; i < 8; ++i) {
        Item(TypeItems::coin, {0.0f, 1.0f, 6.0f + 1.5f * i}, 12.0f);
        Item(TypeItems::coin, {5.0f, 1.0f, 6.0f + 1.5f * i}, 12.0f);
    }
    h.JumpHero();
    // At 12 units a second the last coins reach the hero after about 1.4 s, so both rows have gone
    // by when the counts are compared.
    Seconds(2.5f);
    EXPECT_GT(MoveToMagnet::coinsTaken, taken) << "coins under the jump were picked up";
    EXPECT_EQ(MoveToMagnet::coinsTakenFromSide, fromSide) << "none from the next lane";
    EXPECT_LE(Modules::coinPlayer, 8) << "only the hero's lane, each coin once";
}

TEST_F(PowerUpTest, CrashEndsThePanelsButNotThePowerUpsAndAContinueTakesThemOff) {
    HeroController& h = Run();
    Modules::distanceEnemy = 2;
    h.RunFunctionItem(TypeItems::sneaker, 0.0f, false);
    h.RunFunctionItem(TypeItems::xpoint, 0.0f, false);
    ASSERT_EQ(PanelShowUseItem::Panels().size(), 2u);
    // Slots count from 0, so the second panel sits in slot 1.
    EXPECT_EQ(PanelShowUseItem::Panels()[1]->numberSlot, 1);
    // The crash closes the panels but leaves the powers in force: the sneaker flag and the doubled
    // multiplier last until ResetItemUse removes them.
    h.ColliderWithBarrier(TypeFalling::front);
    Frames(2);
    EXPECT_TRUE(PanelShowUseItem::Panels().empty());
    EXPECT_TRUE(Modules::usePower);
    EXPECT_EQ(Modules::xPointPlayer, 2);
    h.ResetItemUse();
    Frames(1);
    EXPECT_FALSE(Worn("ShoeLeft"));
    EXPECT_FALSE(Worn("ShoeRight"));
    EXPECT_EQ(Modules::xPointPlayer, 1);
}

TEST_F(PowerUpTest, ChallengeLettersCountOnlyInOrder) {
    HeroController& h = Run();
    Modules::dataChallengeUse = "challenge";
    Modules::listTextRequire = {"V", "D"};
    Modules::indexBonusChallenge = 2;
    ItemInformation* second = Item(TypeItems::challenge, {0.0f, 1.0f, 6.0f}, 20.0f);
    // The later letter is sent first. Its place in the word is 1 while nothing has been collected,
    // so it leaves the track without counting.
    second->valueText = "D";
    second->indexText = 1;
    Seconds(0.6f);
    EXPECT_FALSE(second->gameObject().activeSelf()) << "taken from the track";
    EXPECT_TRUE(Modules::listTextColect.empty()) << "but not counted";
    ItemInformation* first = Item(TypeItems::challenge, {0.0f, 1.0f, 6.0f}, 20.0f);
    first->valueText = "V";
    first->indexText = 0;
    Seconds(0.6f);
    EXPECT_EQ(Modules::listTextColect, (StringList{"V"}));
    // The letter is handed over through these two fields, so they must be set before
    // RunFunctionItem is called directly.
    h.valueChallenge = "D";
    h.indexChallenge = 1;
    h.RunFunctionItem(TypeItems::challenge, 0.0f, false);
    // The second letter completes the word, which moves the challenge's name from dataChallengeUse
    // to dataChallengeOld.
    EXPECT_EQ(Modules::listTextColect.size(), 2u);
    EXPECT_TRUE(Modules::dataChallengeUse.empty()) << "the word is complete";
    EXPECT_EQ(Modules::dataChallengeOld, "challenge");
}

TEST_F(PowerUpTest, BonusRoadTakesEveryPowerAndACrashThereOnlyEndsIt) {
    HeroController& h = Run();
    h.RunFunctionItem(TypeItems::magnet, 0.0f, false);
    h.RunFunctionItem(TypeItems::sneaker, 0.0f, false);
    h.RunFunctionItem(TypeItems::roadBonus, 0.0f, false);
    EXPECT_TRUE(Modules::useBonus);
    EXPECT_FALSE(Modules::useMagnet);
    EXPECT_FALSE(Modules::usePower);
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    // The hero rises and is then held there, unseen and without a collider, for as long as
    // startBonusRoad stays false.
    Seconds(2.5f);
    EXPECT_NEAR(HeroPos().y, h.jumpBonusHeight, 0.01f) << "waits at the top";
    EXPECT_TRUE(h.hideMeshBonus);
    EXPECT_FALSE(h.myCollider->activeSelf());
    // The test plays the track's part here. Until this flag is set, the state would remain
    // bonusEffect and the descent would not begin.
    Modules::startBonusRoad = true;  // the track has the bonus road in place
    ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::play; }, 1.0f));
    EXPECT_TRUE(h.myCollider->activeSelf());
    ASSERT_TRUE(
        RunUntil([&h] { return h.statusHero == StatusHero::run && !h.checkFalling; }, 5.0f));
    // The crash that ends an ordinary run leads here to the short bonusEffect state. Within 0.3 s
    // play resumes with the bonus flag cleared, and the hero still has to come down and land.
    h.ColliderWithBarrier(TypeFalling::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect) << "no death on the bonus road";
    Seconds(0.3f);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(Modules::useBonus);
    EXPECT_FALSE(h.overBonusRoad);
    EXPECT_TRUE(
        RunUntil([&h] { return h.statusHero == StatusHero::run && !h.checkFalling; }, 5.0f));
}

TEST_F(PowerUpTest, BalloonRideRisesWaitsAndComesDown) {
    HeroController& h = Run();
    // Placed at the hero with no speed, so the ride starts by contact alone.
    ItemInformation* balloon = Item(TypeItems::balloon, {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::flyScene; }, 1.0f));
    EXPECT_FALSE(balloon->gameObject().activeSelf());
    EXPECT_TRUE(Worn("Parasol"));
    EXPECT_EQ(Modules::distanceEnemy, 2);
    // The ride is followed stage by stage: isFlying marks the top, checkFalling the start of the
    // descent after timeFlying, and StatusGame::play its end. Each wait has its own limit, so a
    // stage that hangs is the one reported.
    ASSERT_TRUE(RunUntil([&h] { return h.isFlying; }, 15.0f));
    EXPECT_NEAR(HeroPos().y, h.balloonHeight, 0.01f);
    ASSERT_TRUE(RunUntil([&h] { return h.checkFalling; }, h.timeFlying + 0.5f));
    ASSERT_TRUE(RunUntil([] { return Modules::statusGame == StatusGame::play; }, 15.0f));
    EXPECT_EQ(h.statusHero, StatusHero::run);
    // The parasol may outlast the return to play for a while; it must be gone 3.5 s later.
    Seconds(3.5f);
    EXPECT_FALSE(Worn("Parasol")) << "the balloon is left behind";
}

}  // namespace
}  // namespace vel::test
