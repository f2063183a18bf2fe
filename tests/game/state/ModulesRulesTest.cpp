// Rules of the game-wide state: continues, rewards, power-up durations, parsing, the
// run position, dates, the field dump and the reset.
#include "StateFixture.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

namespace vel::test {
namespace {

using M = Modules;
using vel::PrefsStore;

// Exercises the rules in Modules that decide amounts and times: the price of a continue, rewards,
// power-up durations, number parsing, the run position, time stamps, and the dump and reset of the
// fields. The tests set static fields, call one rule and read the fields back. Where a rule must
// also save its result, the test restarts with StartProcess and loads again, without calling a
// saver itself. Position and time come from outside, through the getPointRunTerrain callback and
// the device clock, so tests set those before the call.
TEST_F(StateTest, ContinuesDoubleInPriceAndRefuseWhenShort) {
    M::LoadDataSave();
    M::totalKey = 15;
    // The price is 2 to the power of timeSaveMe, so 15 keys pay for exactly four continues: 15 - 1
    // = 14, - 2 = 12, - 4 = 8, - 8 = 0.
    const int expectedLeft[] = {14, 12, 8, 0};
    for (int i = 0; i < 4; ++i) {
        M::timeSaveMe = i;  // counted by the continue itself
        ASSERT_TRUE(M::HandleReborn()) << "continue " << i;
        EXPECT_EQ(M::totalKey, expectedLeft[i]);
    }
    StartProcess();
    M::LoadDataSave();
    EXPECT_EQ(M::totalKey, 0);  // each payment was saved

    M::totalKey = 15;
    M::timeSaveMe = 4;  // costs 16
    EXPECT_FALSE(M::HandleReborn());
    EXPECT_EQ(M::totalKey, 15);
    // 2^40 does not fit in a 32-bit int. A price that wrapped to zero or below would let the
    // continue through, so the refusal must hold for large counts too.
    M::timeSaveMe = 40;  // far beyond any purse, and no overflow
    EXPECT_FALSE(M::HandleReborn());
    EXPECT_EQ(M::totalKey, 15);
}

// The six levels all differ, so reading the wrong one shows. The pairing is not obvious from the
// names: sneaker uses the Power level, jetpack the Rocket level and hoverbike the Cable level.
TEST_F(StateTest, PowerUpDurationsGrowWithTheirUpgradeLevel) {
    M::levelUpgradeSkis = 3;
    M::levelUpgradeMagnet = 10;
    M::levelUpgradePower = 1;
    M::levelUpgradeRocket = 2;
    M::levelUpgradeXPoint = 4;
    M::levelUpgradeCable = 5;
    struct Case {
        TypeItems item;
        glm::vec2 expected;
    };
    // The expected pairs fit a base plus 3 seconds per level. The board starts from 10 and 12, so
    // level 3 gives 19 and 21; the other upgraded items fit 5 and 10, so the magnet at level 10
    // gives 35 and 40.
    const Case cases[] = {
        {TypeItems::hoverboard, {19, 21}}, {TypeItems::magnet, {35, 40}},
        {TypeItems::sneaker, {8, 13}},     {TypeItems::jetpack, {11, 16}},
        {TypeItems::xpoint, {17, 22}},     {TypeItems::hoverbike, {20, 25}},
        {TypeItems::coin, {19, 21}},  // every other kind uses the board's values
    };
    for (const auto& c : cases) {
        const glm::vec2 t = M::GetTimeItemUse(c.item);
        EXPECT_FLOAT_EQ(t.x, c.expected.x) << static_cast<int>(c.item);
        EXPECT_FLOAT_EQ(t.y, c.expected.y) << static_cast<int>(c.item);
    }
}

TEST_F(StateTest, RewardedVideoGrantsItsPrize) {
    M::LoadDataSave();
    M::itemBonusViewAds = "Key";
    for (int i = 1; i <= 20; ++i) {
        M::RewardKeysSkis();
        ASSERT_EQ(M::totalKey, i);
    }
    M::itemBonusViewAds = "Skis";
    // A board reward is drawn at random as one or two, so the loop checks the range on every draw
    // and that both amounts turn up within 40 draws.
    bool sawOne = false, sawTwo = false;
    for (int i = 0; i < 40; ++i) {
        const int before = M::totalSkis;
        M::RewardKeysSkis();
        const int gain = M::totalSkis - before;
        ASSERT_TRUE(gain == 1 || gain == 2) << gain;
        sawOne |= gain == 1;
        sawTwo |= gain == 2;
    }
    EXPECT_TRUE(sawOne && sawTwo);
    // At the maximum a further reward adds nothing. The test does not save this count, so the
    // reward call has to store it for the check after the restart.
    M::totalSkis = M::maxHoverboard;
    M::RewardKeysSkis();
    EXPECT_EQ(M::totalSkis, M::maxHoverboard);
    // A prize meant for another handler must leave keys and boards alone.
    M::itemBonusViewAds = "DoubleCoins";
    const int keys = M::totalKey, skis = M::totalSkis;
    M::RewardKeysSkis();
    EXPECT_EQ(M::totalKey, keys);
    EXPECT_EQ(M::totalSkis, skis);
    StartProcess();
    M::LoadDataSave();
    EXPECT_EQ(M::totalKey, 20);
    EXPECT_EQ(M::totalSkis, M::maxHoverboard);
}

TEST_F(StateTest, FirstGameBonusPaysOnceAndIsRemembered) {
    M::LoadDataSave();
    vel::GameObject* box = vel::GameObject::Create("BonusFirstBox");
    auto* animator = box->AddComponent<vel::Animator>();
    // The box starts hidden, so the checks below prove that ShowBonusFirst both activates it and
    // sets the animator's trigger.
    box->SetActive(false);
    M::bonusFirstBox = box;
    M::ShowBonusFirst();
    EXPECT_TRUE(box->activeSelf());
    EXPECT_TRUE(animator->IsTriggerSet("TriOpen"));
    EXPECT_EQ(M::totalCoin, 5000);
    M::ShowBonusFirst();  // the board is not added twice
    EXPECT_EQ(M::listSkisUnlock, (StringList{"001", "002"}));
    StartProcess();
    M::LoadDataSave();
    // Both calls above paid 5000 coins, which makes 10000, while board "002" was entered in the
    // list once.
    EXPECT_EQ(M::totalCoin, 10000);
    EXPECT_EQ(M::listSkisUnlock, (StringList{"001", "002"}));
    EXPECT_EQ(M::bonusFirst, 1);

    EXPECT_FALSE(M::CheckReceivedFB());
    // Owning the reward hero is what turns the answer to true; no other field changes between the
    // two checks.
    M::listHeroUnlock.push_back(M::codeHeroReward);
    EXPECT_TRUE(M::CheckReceivedFB());
}

TEST(ModulesParsing, IntParseFastReadsWhatTheGameWrote) {
    EXPECT_EQ(Modules::IntParseFast(""), 0);
    EXPECT_EQ(Modules::IntParseFast("0"), 0);
    EXPECT_EQ(Modules::IntParseFast("007"), 7);
    EXPECT_EQ(Modules::IntParseFast("2147483647"), 2147483647);
    // Longer texts wrap instead of being undefined (the sanitizer build checks this).
    (void)Modules::IntParseFast("99999999999999999999");
}

// Seconds are divided by the step length and rounded to whole steps: 19 / 0.02 = 950. Half a step,
// 0.01 s, rounds up to 1, so a very short time does not vanish, while zero stays zero.
TEST(ModulesParsing, SecondsBecomePhysicsSteps) {
    vel::Time::Reset();  // 0.02 s steps
    EXPECT_EQ(Modules::SecondsToTimePerFrame(1.0f), 50);
    EXPECT_EQ(Modules::SecondsToTimePerFrame(0.5f), 25);
    EXPECT_EQ(Modules::SecondsToTimePerFrame(0.01f), 1);
    EXPECT_EQ(Modules::SecondsToTimePerFrame(19.0f), 950);
    EXPECT_EQ(Modules::SecondsToTimePerFrame(0.0f), 0);
}

TEST_F(StateTest, RunPositionIsTakenFromTheTrack) {
    M::LoadDataSave();
    M::indexRunTerrain = 3;
    M::UpdateIndexRunTerrain();  // no track yet: nothing happens
    EXPECT_EQ(M::indexRunTerrain, 3);
    EXPECT_FALSE(PrefsStore::HasKey("SaveIndexRunTerrain"));

    RunTerrainPoint point{1.2f, -0.6f, 40.0f, 2.5f, "A00"};
    // The callback captures the point by reference, so the new value assigned further down is seen
    // without registering it again.
    M::getPointRunTerrain = [&] { return point; };
    M::UpdateIndexRunTerrain();  // rounds to -1: nothing to save
    EXPECT_EQ(M::indexRunTerrain, 3);

    // Type and index are rounded to whole numbers, 1.2 to 1 and 6.4 to 6, while the two points
    // keep their fractions. UpdateIndexRunTerrain saves them as well, since no saver is called
    // before the restart.
    point = RunTerrainPoint{1.2f, 6.4f, -0.75f, 2.5f, "A00;C12"};
    M::UpdateIndexRunTerrain();
    StartProcess();
    M::LoadDataSave();
    EXPECT_EQ(M::indexTypeTerrain, 1);
    EXPECT_EQ(M::indexRunTerrain, 6);
    EXPECT_FLOAT_EQ(M::pointRunTerrain, -0.75f);
    EXPECT_FLOAT_EQ(M::pointHeroTerrain, 2.5f);
    EXPECT_EQ(M::listCodeTerrain, "A00;C12");
}

TEST_F(StateTest, TimeStampsAreKeptAsPlainIntegers) {
    vel::Device::SetClock(vel::DateTime{2024, 2, 29, 23, 59, 58});
    M::SaveNewDateTime("GetSkis");
    EXPECT_EQ(PrefsStore::GetInt("GetSkisMinute"), 59);
    // Moving the clock tells the two results apart: a stored stamp returns its own time, and a
    // name with no stamp returns the current time.
    vel::Device::SetClock(vel::DateTime{2025, 1, 1, 8, 0, 0});
    StartProcess();
    EXPECT_EQ(M::LoadOldDateTime("GetSkis"), (vel::DateTime{2024, 2, 29, 23, 59, 58}));
    EXPECT_EQ(M::LoadOldDateTime("GetKey"), (vel::DateTime{2025, 1, 1, 8, 0, 0}));
}

// The dump writes plain values as JSON: an enum as its number, a pair as a two-element array.
// Object pointers, missions and sounds are left out, even though a hero and a mission are set
// here.
TEST_F(StateTest, DumpShowsStateAndResetRestoresIt) {
    M::totalCoin = 99;
    M::statusGame = StatusGame::over;
    M::listHeroUnlock = {"001", "005"};
    M::fbHighScore = {120.5f};
    M::mainCharacter = vel::GameObject::Create("Hero");
    M::listMissions->emplace_back(nullptr, nullptr);
    const vel::Json dump = M::DumpFields();
    EXPECT_EQ(dump.at("totalCoin"), 99);
    EXPECT_EQ(dump.at("statusGame"), 5);
    EXPECT_EQ(dump.at("listHeroUnlock"), vel::Json::array({"001", "005"}));
    EXPECT_EQ(dump.at("fbHighScore").size(), 1u);
    EXPECT_EQ(dump.at("gameGuide"), "YES");
    EXPECT_EQ(dump.at("useMagnet"), false);
    EXPECT_EQ(dump.at("timeUseSkis"), vel::Json::array({10.0f, 12.0f}));
    EXPECT_EQ(dump.at("shopPagePlacement"), 0);
    EXPECT_FALSE(dump.contains("mainCharacter"));
    EXPECT_FALSE(dump.contains("listMissions"));
    EXPECT_FALSE(dump.contains("audioCoin"));

    M::ResetToDefaults();
    EXPECT_EQ(M::totalCoin, 0);
    // The reset restores the fields' initial values, not those of a first launch: keys return to
    // 10 here, while loading an empty store gives 0.
    EXPECT_EQ(M::totalKey, 10);
    EXPECT_EQ(M::statusGame, StatusGame::menu);
    EXPECT_EQ(M::listHeroUnlock, StringList{"001"});
    EXPECT_TRUE(M::fbHighScore.empty());
    EXPECT_EQ(M::mainCharacter, nullptr);
    EXPECT_TRUE(M::listMissions->empty());
    EXPECT_FALSE(M::getPointRunTerrain);
}

}  // namespace
}  // namespace vel::test
