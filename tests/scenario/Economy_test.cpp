// Spending coins in the headless game: upgrade levels, shop items and the run's booster
// buttons, buying and choosing characters, and opening mystery boxes — each value kept
// the moment it changes, as a restart shows.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace vel::test {
namespace {

// Play puts this before each script, so the commands in the tests start from the menu.
const std::string kToMenu = "until scene == \"Play\" 15\nframes 10\n";

// A returning player: past the guided first run and the welcome bonus.
std::map<std::string, std::string> Player(std::map<std::string, std::string> extra) {
    // The caller's entries are written after the two defaults and with operator[], so an entry of
    // the same name replaces the default; insert would have kept it.
    std::map<std::string, std::string> p = {{"SaveGameGuide", "NO"}, {"SaveBonusWinFirst", "1"}};
    for (auto& [k, v] : extra) p[k] = v;
    return p;
}

// True for an exact name in the dump's list of shown elements.
bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Whether a text on the named page reads `text`.
bool Reads(const vel::Json& dump, const std::string& page, const std::string& text) {
    // A page missing from the dump counts as not reading the text, so the lookup below is made on
    // an existing key. An expectation that a text is absent therefore also holds when its page is
    // not there; where that matters, pair it with a check that the page is shown.
    if (!dump["texts"].contains(page)) return false;
    const auto& list = dump["texts"][page];
    // The whole text must match: "1" does not match "Total: 1".
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Gives a reference into the dump, not a copy, so the GameRun that holds the dump must live as
// long as the result is used.
const vel::Json& M(const vel::Json& dump) {
    return dump["modules"];
}

// Starts a new game process on the given directory. A second call with the same TempDir is
// therefore a restart: what it reports can have come just from the store, which is how these tests
// tell a kept value from one held in memory.
GameRun Play(const TempDir& prefs, const std::string& script, const std::string& seed = "1") {
    return RunGame({"--seed", seed}, kToMenu + script, prefs.path());
}

}  // namespace

// Two upgrades show two limits: the magnet starts without a level and with exactly its first
// price, the rocket starts at the top level. In the button names 0 is the rocket and 2 the magnet.
TEST(Economy, UpgradeLevelsCostTheirPriceAndRefuseShortCoinsBeforeTheCap) {
    TempDir prefs;
    // The prices checked below fit a doubling from 500: the first level costs 500, the second
    // 1000, and 500 x 2^9 = 256000 is the step from level 9 to 10. That last price stays on the
    // rocket's label at level 10.
    SeedPrefs(prefs, Player({{"SaveCoin", "500"}, {"SaveLevelRocket", "10"}}));
    GameRun run = Play(prefs,
                       "press ButtonShop\nframes 2\npress TabUpgrades\nframes 2\n"
                       "press BuyUpgrade2\nframes 2\ndump\n"  // the magnet, with exactly 500
                       "press BuyUpgrade0\nframes 2\ndump\n"  // the rocket at 10, no coins left
                       "wait 1.1\ndump\n"
                       "press FreeUpgrade0\nframes 2\ndump\n"  // a free level at the cap
                       "press FreeUpgrade2\nframes 2\ndump\n"
                       "key escape\nframes 2\ndump\n");  // the back key leaves for the menu
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 6u);
    const vel::Json& bought = run.dumps[0];
    EXPECT_EQ(M(bought)["totalCoin"], 0) << "500 is the price of the first level";
    EXPECT_EQ(M(bought)["levelUpgradeMagnet"], 1);
    EXPECT_TRUE(Reads(bought, "ContainShopItem", "1000")) << "the next magnet level costs 1000";
    EXPECT_TRUE(Reads(bought, "ContainShopItem", "256000"))
        << "the rocket's label stays at the cap";

    const vel::Json& refused = run.dumps[1];
    // With no coins and the top level reached, both refusals would apply, so the message shown
    // tells which check runs first.
    EXPECT_TRUE(Reads(refused, "ContainShopItem", "Not enough coin"))
        << "the coin check comes before the level cap";
    EXPECT_FALSE(Reads(refused, "ContainShopItem", "Maximum level"));
    EXPECT_EQ(M(refused)["levelUpgradeRocket"], 10);
    EXPECT_FALSE(Reads(run.dumps[2], "ContainShopItem", "Not enough coin"))
        << "gone after a second";

    // The free button asks for no coins, so here the level limit is what refuses and its own
    // message appears. The level must stay at 10.
    const vel::Json& capped = run.dumps[3];
    EXPECT_TRUE(Reads(capped, "ContainShopItem", "Maximum level"));
    EXPECT_EQ(M(capped)["levelUpgradeRocket"], 10);
    // No ad network has a video yet: a free tap grants one level.
    EXPECT_EQ(M(run.dumps[4])["levelUpgradeMagnet"], 2);
    // The level came without a payment: the balance is still the 0 left by the first purchase.
    EXPECT_EQ(M(run.dumps[4])["totalCoin"], 0);
    EXPECT_TRUE(Shown(run.dumps[5], "MenuUI"));
    EXPECT_FALSE(Shown(run.dumps[5], "ContainShopItem"));

    // The upgrades are read back by a fresh process. Both the bought and the free magnet level
    // must be there, 1 + 1 = 2, and the coins must not return.
    GameRun again = Play(prefs, "dump\n");
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(M(again.last())["levelUpgradeMagnet"], 2);
    EXPECT_EQ(M(again.last())["levelUpgradeRocket"], 10);
    EXPECT_EQ(M(again.last())["totalCoin"], 0);
}

// Follows one item from the shop through the stock and the button in the run to its use: the count
// goes from 0 to 1 at the purchase and back to 0 at the tap.
TEST(Economy, AHeadStartBoughtInTheShopIsOfferedInTheRunAndStartsTheHoverbike) {
    TempDir prefs;
    // The head starts are set to 0 outright so that the purchase alone explains the 1. The coins
    // are exactly one head start's price, which leaves nothing for the second purchase, and the
    // score boosters are at their limit of 7.
    SeedPrefs(prefs,
              Player({{"SaveCoin", "2000"}, {"SaveHeadStart", "0"}, {"SaveScoreBooster", "7"}}));
    // The script waits for allowUseHoverbike before it presses the head start button, because the
    // run does not offer it from its first moment.
    GameRun run = Play(prefs,
                       "press ButtonShop\nframes 2\n"
                       "press BuyItem4\nframes 2\ndump\n"  // exactly its price
                       "press BuyItem5\nframes 2\ndump\n"  // boosters at their cap, no coins
                       "press ButtonPlay\nuntil modules.statusGame == 2 10\n"
                       "until modules.allowUseHoverbike == true 30\ndump\n"
                       "press ButtonHeadStart\nframes 5\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_EQ(M(run.dumps[0])["totalCoin"], 0);
    EXPECT_EQ(M(run.dumps[0])["totalHeadStart"], 1);
    EXPECT_TRUE(Reads(run.dumps[0], "ContainShopItem", "Total: 1"));
    // The same order of checks as for the upgrades: the lack of coins is reported before the full
    // stock, and the count stays at 7.
    EXPECT_TRUE(Reads(run.dumps[1], "ContainShopItem", "Not enough coin"))
        << "short of coins at the cap: the coin message";
    EXPECT_EQ(M(run.dumps[1])["totalScoreBooster"], 7);

    EXPECT_TRUE(Reads(run.dumps[2], "PlayUI", "1")) << "the booster button shows the stock";
    const vel::Json& used = run.dumps[3];
    // The tap takes the item from the stock as the ride begins, so the one head start cannot be
    // used twice.
    EXPECT_EQ(M(used)["totalHeadStart"], 0);
    EXPECT_EQ(M(used)["useCable"], true) << "the head start rides the hoverbike";
}

// Three processes on one store keep two things apart, owning a character and having it chosen. The
// first buys, the second finds him owned but not chosen and selects him, the third starts a run
// with him.
TEST(Economy, ZarodBoughtRunsAtOnceAndStaysChosenOnceSelected) {
    TempDir prefs;
    SeedPrefs(prefs, Player({{"SaveCoin", "2500"}}));
    // From the character in use, 001, one step forward leads to 002. The frames after each press
    // let the page settle before the next command.
    const std::string toZarod = "press ButtonHero\nframes 20\npress ButtonNextChar\nframes 15\n";
    // Buy: the caption was his price, the tap pays it and puts him in use for this visit.
    GameRun buy = Play(prefs, toZarod + "dump\npress ButtonBuySelect\nframes 2\ndump\n" +
                                  "press ButtonPlay\nuntil modules.statusGame == 2 10\ndump\n");
    ASSERT_EQ(buy.exitCode, 0) << buy.stderrText;
    ASSERT_EQ(buy.dumps.size(), 3u);
    EXPECT_TRUE(Reads(buy.dumps[0], "ContainHeroConstruct", "2500"));
    // The caption's 2500 is taken in full from the 2500 seeded, and the same tap turns the caption
    // into "SELECTED" without a second press.
    EXPECT_EQ(M(buy.dumps[1])["totalCoin"], 0);
    EXPECT_TRUE(Reads(buy.dumps[1], "ContainHeroConstruct", "SELECTED"));
    EXPECT_EQ(M(buy.dumps[1])["listHeroUnlock"], vel::Json({"001", "002"}));
    EXPECT_EQ(buy.dumps[2]["hero"]["idHero"], "002") << "the run uses the new character";

    // A purchase does not store the choice; the next tap on the owned entry does.
    GameRun select =
        Play(prefs,
             "dump\npress ButtonHero\nframes 20\npress CardHero002\nframes 15\n"  // his card
             "dump\npress ButtonBuySelect\nframes 2\ndump\n");
    ASSERT_EQ(select.exitCode, 0) << select.stderrText;
    ASSERT_EQ(select.dumps.size(), 3u);
    // After the restart the first character is in use again although the second is still in the
    // list of owned ones.
    EXPECT_EQ(M(select.dumps[0])["codeHeroUse"], "001");
    EXPECT_EQ(M(select.dumps[0])["listHeroUnlock"], vel::Json({"001", "002"}));
    // "UNLOCKED" is the caption of an owned character that is not in use, the state in which a tap
    // selects without paying.
    EXPECT_TRUE(Reads(select.dumps[1], "ContainHeroConstruct", "UNLOCKED"));
    EXPECT_TRUE(Reads(select.dumps[2], "ContainHeroConstruct", "SELECTED"));

    // No visit to the character page here: the choice has to come from the store and reach the run
    // itself.
    GameRun next = Play(prefs, "press TapToPlay\nuntil modules.statusGame == 2 10\ndump\n");
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_EQ(M(next.last())["codeHeroUse"], "002");
    EXPECT_EQ(next.last()["hero"]["idHero"], "002");
}

// Boards follow the rule the characters follow: the purchase is stored and puts the board in use
// for this process, while the stored choice stays as it was.
TEST(Economy, ABoardBoughtWithItsExactPriceIsOwnedButNotStoredAsTheChoice) {
    TempDir prefs;
    SeedPrefs(prefs, Player({{"SaveCoin", "1500"}}));
    // The card is pressed first and the buy button afterwards, so the first dump shows the price
    // before anything is paid.
    GameRun buy =
        Play(prefs,
             "press ButtonHero\nframes 20\npress TabHoverboards\nframes 20\n"
             "press CardBoard002\nframes 2\ndump\npress ButtonBuySelect\nframes 2\ndump\n");
    ASSERT_EQ(buy.exitCode, 0) << buy.stderrText;
    ASSERT_EQ(buy.dumps.size(), 2u);
    EXPECT_TRUE(Reads(buy.dumps[0], "ContainHeroConstruct", "1500"));
    EXPECT_EQ(M(buy.dumps[1])["totalCoin"], 0);
    // In use now, but 001 again after the restart below. The two checks belong together; a change
    // that stores the choice at the purchase breaks the second.
    EXPECT_EQ(M(buy.dumps[1])["codeSkisUse"], "002");
    EXPECT_TRUE(Reads(buy.dumps[1], "ContainHeroConstruct", "SELECTED"));

    GameRun again = Play(prefs, "dump\n");
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(M(again.last())["listSkisUnlock"], vel::Json({"001", "002"}));
    EXPECT_EQ(M(again.last())["codeSkisUse"], "001");
    EXPECT_EQ(M(again.last())["totalCoin"], 0);
}

// 2499 is one coin below the price of 2500, the closest amount that must still be refused.
TEST(Economy, TooFewCoinsForACharacterShowNotEnoughForASecond) {
    TempDir prefs;
    SeedPrefs(prefs, Player({{"SaveCoin", "2499"}}));
    GameRun run = Play(prefs,
                       "press ButtonHero\nframes 20\npress ButtonNextChar\nframes 15\n"
                       "press ButtonBuySelect\nframes 2\ndump\n"
                       "press ButtonBuySelect\nframes 2\nwait 1.1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_TRUE(Reads(run.dumps[0], "ContainHeroConstruct", "NOT ENOUGH"));
    // A refused purchase takes nothing, not even part of the price.
    EXPECT_EQ(M(run.dumps[0])["totalCoin"], 2499);
    // The tap during the message is ignored: no second message outlives the first.
    EXPECT_TRUE(Reads(run.dumps[1], "ContainHeroConstruct", "2500"));
    // The price is back on the button and neither of the two taps has unlocked the character.
    EXPECT_EQ(M(run.dumps[1])["listHeroUnlock"], vel::Json({"001"}));
}

// The first press on the box starts the opening, the second comes ten frames later while it still
// runs, and the third, after more than a second, leaves the page. The dumps lie between these
// steps, so a change in the length of the opening has to be matched in the script.
TEST(Economy, ABoughtBoxOpensAtOnceGrantsItsRewardAndReturnsToTheShop) {
    TempDir prefs;
    SeedPrefs(prefs, Player({{"SaveCoin", "500"}}));
    GameRun run = Play(prefs,
                       "press ButtonShop\nframes 2\npress BuyItem3\nframes 2\ndump\n"
                       "press ButtonOpenBox\nframes 10\npress ButtonOpenBox\nframes 2\ndump\n"
                       "wait 1.1\ndump\npress ButtonOpenBox\nframes 2\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 4u);
    const vel::Json& closed = run.dumps[0];
    EXPECT_TRUE(Shown(closed, "ContainOpenBox"));
    EXPECT_FALSE(Shown(closed, "ContainShopItem"));
    EXPECT_EQ(M(closed)["totalCoin"], 0);
    // Decides where the last tap leads. A box bought in the shop returns there; one found in a run
    // leads to the results, as the last test shows.
    EXPECT_EQ(M(closed)["nextPageOpenBox"], "ShopItems");
    EXPECT_TRUE(Reads(closed, "ContainOpenBox", "Tap to open!"));
    EXPECT_TRUE(Shown(run.dumps[1], "ContainOpenBox")) << "a tap while it opens does nothing";

    const vel::Json& open = run.dumps[2];
    EXPECT_TRUE(Reads(open, "ContainOpenBox", "Tap to continue"));
    // The count belongs to boxes picked up in a run. A bought box opens without passing through
    // it.
    EXPECT_EQ(M(open)["totalMysteryBox"], 0) << "a bought box leaves the run's count at 0";
    EXPECT_TRUE(Shown(run.dumps[3], "ContainShopItem"));
    EXPECT_FALSE(Shown(run.dumps[3], "ContainOpenBox"));

    // Whatever the box held is in the store.
    GameRun again = Play(prefs, "dump\n");
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    for (const char* count :
         {"totalCoin", "totalKey", "totalSkis", "totalHeadStart", "totalScoreBooster"})
        EXPECT_EQ(M(again.last())[count], M(open)[count]) << count;
    // The starting point is the dump after the purchase, with the coins at 0, so the price of 500
    // does not count against the reward.
    const vel::Json& before = M(closed);
    // The reward may land in one of five counts, so their gains are added up and just a sum above
    // 0 is required. The test thus does not depend on what the box held.
    const int gained =
        (M(open)["totalCoin"].get<int>() - before["totalCoin"].get<int>()) +
        (M(open)["totalKey"].get<int>() - before["totalKey"].get<int>()) +
        (M(open)["totalSkis"].get<int>() - before["totalSkis"].get<int>()) +
        (M(open)["totalHeadStart"].get<int>() - before["totalHeadStart"].get<int>()) +
        (M(open)["totalScoreBooster"].get<int>() - before["totalScoreBooster"].get<int>());
    EXPECT_GT(gained, 0) << "the box gave something";
}

// The counts a box may add to, as one comparable record.
vel::Json Wallet(const vel::Json& dump) {
    // Built as one Json value so that two states can be compared with a single == or != and a
    // failure prints the five counts together.
    vel::Json w;
    for (const char* count :
         {"totalCoin", "totalKey", "totalSkis", "totalHeadStart", "totalScoreBooster"})
        w[count] = M(dump)[count];
    return w;
}

// Covers the longer way to a box: picked up on the track, counted, opened after the run, then the
// results page, the shop and back again.
TEST(Economy, ABoxPickedUpInARunIsOpenedAfterTheRunAndItsRewardKept) {
    TempDir prefs;
    // A best score out of reach: the run ends without the new-high-score page.
    SeedPrefs(prefs, Player({{"SaveScore", "999999"}}));
    // With this seed the harbour's box stands in the left lane; the runner steps over
    // after the car before it, takes the box and runs on until the next car stops it.
    GameRun run =
        Play(prefs,
             "press TapToPlay\nuntil modules.statusGame == 2 10\n"
             "until t >= 28.98 40\nswipe left\nuntil modules.statusGame == 5 20\nwait 1.1\n"
             "press PanelOutside\nframes 5\ndump\n"
             "press ButtonOpenBox\nwait 1.1\ndump\npress ButtonOpenBox\nframes 5\ndump\n"
             // The shop opened from the results goes back there.
             "press BtnCollect\nframes 5\npress ButtonShop\nframes 2\ndump\n"
             "press ButtonBack\nframes 2\ndump\n",
             "14");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 5u);
    const vel::Json& over = run.dumps[0];
    // Stops the test here if the box was missed, since the later steps all work on that box.
    ASSERT_EQ(M(over)["totalMysteryBox"], 1) << "the run took the box (has the track changed?)";
    EXPECT_TRUE(Shown(over, "ContainOpenBox"));
    EXPECT_EQ(M(over)["nextPageOpenBox"], "ShowAchievement");
    EXPECT_TRUE(Reads(over, "ContainOpenBox", "1")) << "one box to open";

    const vel::Json& open = run.dumps[1];
    // The count drops from 1 to 0 when the box is opened, before the tap that leaves the page;
    // that tap finds no further box and goes on to the results.
    EXPECT_EQ(M(open)["totalMysteryBox"], 0);
    EXPECT_TRUE(Reads(open, "ContainOpenBox", "Tap to continue"));
    // Both states are taken after the run has ended, so the difference comes from the box and not
    // from coins gathered on the track.
    EXPECT_NE(Wallet(open), Wallet(over)) << "the box gave something";
    EXPECT_TRUE(Shown(run.dumps[2], "ContainAchievement")) << "the last box leads to the results";
    EXPECT_FALSE(Shown(run.dumps[2], "ContainOpenBox"));
    EXPECT_TRUE(Shown(run.dumps[3], "ContainShopItem"));
    // Back from the shop leads to the page it was opened from, here the results and not the menu.
    EXPECT_TRUE(Shown(run.dumps[4], "ContainAchievement"));
    EXPECT_FALSE(Shown(run.dumps[4], "ContainShopItem"));

    GameRun again = Play(prefs, "dump\n");
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    // Compared with the last dump and not with the one taken at the box, because the script
    // pressed another button and visited the shop in between.
    EXPECT_EQ(Wallet(again.last()), Wallet(run.dumps[4]));
}

}  // namespace vel::test
