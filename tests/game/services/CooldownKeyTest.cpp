// The free-key box: the wait from its stamp, the video that restarts it, the clock set
// back; and the interstitial pacing at the break points.
#include "game/localization/AllLanguages.hpp"
#include "game/services/CooldownKey.hpp"

#include "game/state/AdHooks.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace vel::test {
namespace {

// Tests the free-key box against a device clock set by hand, then the pacing of interstitials.
// SetUp stamps "GetKey" at 15:00:00 with a wait of 300 seconds, so the box opens at 15:05:00.
// Tests move the clock and call UpdateTime, which compares it with the stamp and refreshes
// allowClick, the bar and the text.
class CooldownKeyTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        box = vel::GameObject::Create("GetKeysBox");
        key = box->AddComponent<CooldownKey>();
        key->secondsCooldown = 300;
        key->runProgress = box->AddComponent<vel::Image>();
        key->textStatus =
            vel::GameObject::Create("Status", &box->transform())->AddComponent<vel::Text>();
        // The clock is set before the stamp is saved, because the stamp takes the current device
        // time.
        vel::Device::SetClock({2026, 3, 2, 15, 0, 0});
        Modules::SaveNewDateTime("GetKey");
    }
    void TearDown() override {
        // The hook is shared static state, so a test's answer must not reach the next one.
        AdHooks::showRewarded = nullptr;
        StateTest::TearDown();
    }
    void At(int minute, int second) { vel::Device::SetClock({2026, 3, 2, 15, minute, second}); }

    vel::GameObject* box = nullptr;
    CooldownKey* key = nullptr;
};

TEST_F(CooldownKeyTest, TheWaitFillsTheBarAndEndsExactlyAtItsLength) {
    // 150 of 300 seconds have passed, hence a bar at 0.5. At 5:00 the full 300 have passed, and
    // the exact end already counts as open.
    At(2, 30);
    key->ShowMessageBox();
    EXPECT_FALSE(key->allowClick);
    EXPECT_FLOAT_EQ(key->runProgress->fillAmount(), 0.5f);
    EXPECT_EQ(key->textStatus->text, AllLanguages::Get(AllLanguages::menuPleaseWait));
    At(5, 0);
    key->UpdateTime();
    EXPECT_TRUE(key->allowClick);
    EXPECT_FLOAT_EQ(key->runProgress->fillAmount(), 1.0f);
    EXPECT_EQ(key->textStatus->text, AllLanguages::Get(AllLanguages::menuClickView));
}

TEST_F(CooldownKeyTest, AVideoGrantsAKeyAndATapWithoutOneStillRestartsTheWait) {
    for (bool video : {true, false}) {
        SCOPED_TRACE(video);
        Modules::totalKey = 0;
        AdHooks::showRewarded = [video] { return video; };
        Modules::SaveNewDateTime("GetKey");
        // The clock moves on to 15:10 and then 15:20. Each pass stamps first, at 15:00 and 15:10,
        // so 600 seconds have gone by and the box is open.
        At(10 + (video ? 0 : 10), 0);
        key->UpdateTime();
        ASSERT_TRUE(key->allowClick);
        key->ButtonViewAdsClick();
        EXPECT_EQ(Modules::totalKey >= 1, video);
        EXPECT_EQ(Modules::itemBonusViewAds, "Key");
        // The clock has not moved since the tap, so a bar at 0 shows that the tap itself saved a
        // new stamp.
        key->UpdateTime();
        EXPECT_FALSE(key->allowClick) << "the wait starts again at the tap";
        EXPECT_FLOAT_EQ(key->runProgress->fillAmount(), 0.0f);
        key->ButtonViewAdsClick();  // during the wait: nothing
        EXPECT_EQ(Modules::totalKey >= 1, video);
    }
}

TEST_F(CooldownKeyTest, AClockSetBackRenewsTheStampAndClosesTheBox) {
    // One hour before the stamp. Were the old stamp kept, the wait would last until 15:05 instead
    // of 14:05.
    vel::Device::SetClock({2026, 3, 2, 14, 0, 0});
    key->UpdateTime();
    EXPECT_FALSE(key->allowClick);
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey").hour, 14) << "the wait starts from now";
}

TEST_F(CooldownKeyTest, InterstitialPacing) {
    int shown = 0;
    AdHooks::showInterstitial = [&shown] { ++shown; };
    // With the fixed value of 2 every break point asks for one.
    for (int i = 0; i < 3; ++i) Modules::CheckShowAds();
    EXPECT_EQ(shown, 3);
    Modules::timeShowInterstitial = 4;
    // Six calls at one in three add 2 to the 3 already shown.
    for (int i = 0; i < 6; ++i) Modules::CheckShowAds();
    EXPECT_EQ(shown, 5) << "one in three";
    // The hook refers to the local `shown` and TearDown clears the other hook, so it must be
    // dropped before this function returns.
    AdHooks::showInterstitial = nullptr;
}

}  // namespace
}  // namespace vel::test
