// Ads, sharing and the reminder in the headless game: which network a rewarded offer and
// an interstitial come from, what they grant, house ads from a real velmora-server, the
// share hand-off that unlocks its character once, and the reminder set at start.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace vel::test {
namespace {

// A Monday afternoon; the menu's boxes start their wait when the game is first installed.
const std::vector<std::string> kClock = {"--clock", "2026-03-02T15:30:20", "--seed", "1"};
const std::string kMenu = "until scene == \"Play\" 15\nframes 10\n";
// The free-key box, opened once its five-minute wait is over, and its video button.
const std::string kFreeKey =
    kMenu + "press ButtonKeyMenu\nframes 5\nwait 301\ndump\npress ButtonViewAds\nframes 2\ndump\n";

bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

int Shows(const vel::Json& dump, const std::string& network, const char* kind) {
    return dump["ads"][network][kind]["shows"].get<int>();
}

std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> a = kClock;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// Each row of the rewarded chooser: which networks have a video decides which one shows
// (primary first, then the second, then the fallback) and whether the key is granted.
TEST(Ads, FreeKeyComesFromTheFirstNetworkWithAVideo) {
    struct Case {
        const char* fill;
        const char* shows;  // "" when none has a video
    };
    for (const Case& c :
         {Case{"fill", "primary"}, Case{"primary", "primary"}, Case{"second", "second"},
          Case{"fallback", "fallback"}, Case{"nofill", ""}}) {
        SCOPED_TRACE(c.fill);
        TempDir prefs;
        GameRun run = RunGame(Args({"--ads", c.fill}), kFreeKey, prefs.path());
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_EQ(run.dumps.size(), 2u);
        const vel::Json& before = run.dumps[0];
        const vel::Json& after = run.dumps[1];
        EXPECT_TRUE(Shown(before, "GetKeysBox"));
        EXPECT_EQ(before["modules"]["totalKey"], 0);
        for (const char* n : {"primary", "second", "fallback"})
            EXPECT_EQ(Shows(after, n, "rewarded"), std::string(n) == c.shows ? 1 : 0) << n;
        const int keys = after["modules"]["totalKey"].get<int>();
        if (*c.shows) {
            EXPECT_GE(keys, 1) << "the key is granted as soon as the video starts";
            EXPECT_TRUE(Shown(after, "AdPage"));
        } else {
            EXPECT_EQ(keys, 0);
            EXPECT_FALSE(Shown(after, "AdPage"));
        }
        EXPECT_TRUE(Shown(after, "GetKeysBox")) << "the box stays open";
        if (std::string(c.fill) == "fill") {
            EXPECT_TRUE(after["ads"]["second"]["rewarded"]["loaded"].get<bool>())
                << "the second network keeps its video for later";
        }
        // The wait starts again at the tap, video or not (15:35:2x).
        EXPECT_EQ(ReadPrefs(prefs.path())["GetKeyMinute"], 35);
    }
}

// The free-hoverboard box: its own ten-minute wait, one or two boards for a video.
TEST(Ads, FreeHoverboardAfterItsWait) {
    TempDir prefs;
    GameRun run =
        RunGame(Args({"--ads", "second"}),
                kMenu +
                    "dump\npress ButtonSkisMenu\nframes 5\nwait 301\npress ButtonViewAds\n"
                    "frames 2\ndump\nwait 300\npress ButtonViewAds\nframes 2\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const int boards = run.dumps[0]["modules"]["totalSkis"].get<int>();
    EXPECT_EQ(run.dumps[1]["modules"]["totalSkis"], boards) << "five minutes are not enough";
    EXPECT_EQ(Shows(run.dumps[1], "second", "rewarded"), 0);
    const int after = run.dumps[2]["modules"]["totalSkis"].get<int>();
    EXPECT_GE(after, boards + 1);
    EXPECT_LE(after, boards + 2);
    EXPECT_EQ(Shows(run.dumps[2], "second", "rewarded"), 1);
}

// The interstitial at the end of a run: shown from the fallback, closable after 3 s; the
// game waits under it.
TEST(Ads, GameOverShowsAnInterstitialClosableAfterThreeSeconds) {
    TempDir prefs;
    SeedPrefs(prefs, {{"SaveGameGuide", "NO"}, {"SaveBonusWinFirst", "1"}});
    GameRun run = RunGame({"--clock", "2026-03-02T15:30:20", "--seed", "13", "--ads", "fallback"},
                          kMenu +
                              "press TapToPlay\nuntil modules.statusGame == 2 10\n"
                              "until modules.statusGame == 5 120\nwait 1.1\npress PanelOutside\n"
                              "until ads.fallback.interstitial.shows == 1 10\n"
                              "frames 30\ndump\nwait 3.1\npress ButtonCloseAd\nframes 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_TRUE(Shown(run.dumps[0], "AdPage"));
    EXPECT_FALSE(Shown(run.dumps[1], "AdPage"));
    EXPECT_EQ(Shows(run.dumps[1], "primary", "interstitial"), 0);
    EXPECT_EQ(run.dumps[1]["modules"]["runTimeShowInterstitial"], 0);
}

// Continue by video and triple coins, each through the chooser.
TEST(Ads, ContinueByVideoRevivesAndTripleCoinsPays) {
    TempDir prefs;
    SeedPrefs(prefs, {{"SaveGameGuide", "NO"}, {"SaveBonusWinFirst", "1"}, {"SaveKey", "0"}});
    const std::string crash = "until modules.statusGame == 5 120\nwait 1.1\n";
    GameRun run =
        RunGame({"--clock", "2026-03-02T15:30:20", "--seed", "1", "--ads", "second"},
                kMenu + "press TapToPlay\nuntil modules.statusGame == 2 10\n" + crash +
                    "press ButtonFree\nframes 2\npress ButtonCloseAd\nwait 1\ndump\n" + crash +
                    "press PanelOutside\nframes 5\nwait 3.1\npress ButtonCloseAd\n"
                    "frames 5\npress ContainHighScore\nframes 30\n"
                    "press RateBox/ButtonClose\nframes 30\ndump\npress BtnX2Coin\n"
                    "frames 2\npress ButtonCloseAd\nframes 5\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["modules"]["statusGame"], 2) << "the run goes on after the video";
    EXPECT_EQ(Shows(run.dumps[0], "second", "rewarded"), 1);
    const int wallet = run.dumps[1]["modules"]["totalCoin"].get<int>();
    const int coins = run.dumps[1]["modules"]["coinPlayer"].get<int>();
    ASSERT_GT(coins, 0);
    EXPECT_EQ(run.dumps[2]["modules"]["totalCoin"], wallet + 3 * coins);
    EXPECT_EQ(Shows(run.dumps[2], "second", "rewarded"), 2);
    EXPECT_EQ(Shows(run.dumps[2], "second", "interstitial"), 1) << "one at the game over";
}

// House ads from a real server: the ids of its remote configuration, a creative with a
// picture, and the key.
TEST(Ads, HouseAdFromTheLeaderboardServerGivesTheKey) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    TempDir prefs;
    GameRun run = RunGame(Args({"--ads", "real", "--server", server->base()}),
                          kMenu + "until ads.primary.rewarded.loaded == true 10\n" +
                              "press ButtonKeyMenu\nframes 5\nwait 301\npress ButtonViewAds\n"
                              "frames 2\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& d = run.last();
    EXPECT_EQ(Shows(d, "primary", "rewarded"), 1);
    EXPECT_TRUE(Shown(d, "AdPage"));
    EXPECT_GE(d["modules"]["totalKey"].get<int>(), 1);
    EXPECT_EQ(d["ads"]["mode"], "real");
}

// The menu's 200-coin popup: granted and saved as the video starts, and the popup closes;
// without a video it stays open and pays nothing.
// The popup in the menu and its copy in the shop, with and without a video on offer.
TEST(Ads, FreeCoinsPopupPaysTwoHundredOnceAVideoStarts) {
    struct Where {
        const char* open;  // steps that open the popup
        const char* box;   // the popup's name
        const char* page;  // the page it leaves on show
    };
    for (const Where& w : {Where{"press ButtonFreeCoin\n", "FreeCoinBox", "MenuUI"},
                           Where{"press ButtonShop\nframes 5\npress ButtonFreeCoinShop\n",
                                 "FreeCoinBoxShop", "ContainShopItem"}}) {
        for (const char* fill : {"fallback", "nofill"}) {
            SCOPED_TRACE(std::string(w.box) + " " + fill);
            const bool video = std::string(fill) == "fallback";
            TempDir prefs;
            GameRun run = RunGame(Args({"--ads", fill}),
                                  kMenu + w.open + "frames 20\ndump\npress " + w.box +
                                      "/ButtonViewAds\nframes 30\ndump\n",
                                  prefs.path());
            ASSERT_EQ(run.exitCode, 0) << run.stderrText;
            ASSERT_EQ(run.dumps.size(), 2u);
            EXPECT_TRUE(Shown(run.dumps[0], w.box));
            EXPECT_EQ(run.dumps[1]["modules"]["totalCoin"], video ? 200 : 0);
            EXPECT_EQ(Shown(run.dumps[1], w.box), !video);
            EXPECT_TRUE(Shown(run.dumps[1], w.page));
            EXPECT_EQ(ReadPrefs(prefs.path()).contains("SaveCoin"), video) << "saved at once";
        }
    }
}

TEST(Ads, ShareHandsOffAndUnlocksTheCharacterOnce) {
    TempDir prefs;
    SeedPrefs(prefs, {{"SaveScore", "100"}});
    GameRun run = RunGame(Args({"--lang", "English"}),
                          kMenu +
                              "press ButtonShare\nframes 20\ndump\npress ButtonShareNow\n"
                              "frames 30\ndump\npress ButtonShare\nframes 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_TRUE(Shown(run.dumps[0], "ShareBox"));
    const auto& owned = run.dumps[1]["modules"]["listHeroUnlock"];
    EXPECT_EQ(std::count(owned.begin(), owned.end(), "002"), 1);
    EXPECT_FALSE(Shown(run.dumps[1], "ShareBox"));
    const std::string clip = run.dumps[1]["share"]["clipboard"];
    EXPECT_EQ(clip.substr(0, clip.find('\n')), "I scored 100 points, in Velmora Dash");
    // Owned now: the button shares at once, with no dialog and no second unlock.
    EXPECT_FALSE(Shown(run.dumps[2], "ShareBox"));
    const auto& again = run.dumps[2]["modules"]["listHeroUnlock"];
    EXPECT_EQ(std::count(again.begin(), again.end(), "002"), 1);
    EXPECT_NE(ReadPrefs(prefs.path()).dump().find("SaveHeroUnlock"), std::string::npos);
}

// The reminder replaced at start: Monday 15:30:20 plus the loading time, four days out at
// 19:00, repeating at the same interval.
TEST(Ads, ReminderIsScheduledFourDaysOutAtSevenInTheEvening) {
    TempDir prefs;
    GameRun run = RunGame(kClock, kMenu + "dump\n", prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& r = run.last()["reminder"];
    ASSERT_FALSE(r.is_null());
    const double started = run.last()["t"].get<double>();
    EXPECT_LE(r["delay"].get<int>(), 358180);
    EXPECT_GE(r["delay"].get<int>(), 358180 - static_cast<int>(started) - 1);
    EXPECT_EQ(r["interval"], r["delay"]);
    EXPECT_EQ(r["title"], "Velmora Dash");
}

}  // namespace
}  // namespace vel::test
