// The settings dialog and the language picker on the headless game: every row applies
// and saves at once, and a new language reaches every screen on show and the next start.
#include "scenario/GameProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel::test {
namespace {

// Each script here is built by appending to these steps, so what follows starts with the dialog on
// show. The 15 is a limit, not a delay: the step goes on as soon as the scene is there.
const std::string kOpenSettings =
    "until scene == \"Play\" 15\nframes 10\npress ButtonSetting\nwait 0.5\n";

// Compares whole names, so "Setting" would not find "SettingBox".
bool Shown(const vel::Json& dump, const std::string& name) {
    const auto& list = dump["shown"];
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Searches the labels of one panel for an exact text, in whichever row it stands. A panel without
// texts gives false, so an expected absence means little unless another check shows that the panel
// does have texts.
bool Shows(const vel::Json& dump, const std::string& panel, const std::string& text) {
    // The dump is const and indexing cannot add a missing key, so this has to come before the
    // lookup.
    if (!dump["texts"].contains(panel)) return false;
    const auto& list = dump["texts"][panel];
    return std::find(list.begin(), list.end(), text) != list.end();
}

// One launch walks through the rows and a second one on the same folder reads them back. Dump 0 is
// the untouched dialog, 1 to 3 follow one press each of the effects button, 4 follows the
// remaining rows and 5 the back key. The fourth effects press moves High on to Low, so the stored
// level ends at 2 and not at the 0 that stands for High, which a fresh start shows.
TEST(Settings, EveryRowAppliesAndSavesAtOnce) {
    TempDir prefs;
    GameRun run = RunGame({"--seed", "3"},
                          kOpenSettings +
                              "dump\n"
                              "press ButtonEffect\nframes 2\ndump\n"
                              "press ButtonEffect\nframes 2\ndump\n"
                              "press ButtonEffect\nframes 2\ndump\n"
                              "press ButtonEffect\n"
                              "press ButtonMusic\npress ButtonSound\n"
                              "press ButtonCompetitor\npress ButtonCurvedWorld\n"
                              "press SliderSensitivity\npress ButtonPrivacy\nframes 2\ndump\n"
                              "key back\nwait 1\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 6u);
    const vel::Json& fresh = run.dumps[0];
    EXPECT_TRUE(Shown(fresh, "SettingBox"));
    EXPECT_TRUE(Shows(fresh, "SettingBox", "High"));
    EXPECT_TRUE(Shows(fresh, "SettingBox", "LEVEL OF EFFECTS"));
    EXPECT_TRUE(Shows(fresh, "SettingBox", "EN"));
    // Effects: Low, Medium, High, and round again.
    const char* shown[] = {"Low", "Medium", "High"};
    // The stored level runs against the labels: Low is 2, Medium 1, High 0. Press i is seen in
    // dump i + 1, because dump 0 comes before the first press.
    const int stored[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run.dumps[static_cast<size_t>(i + 1)]["modules"]["reducedEffect"], stored[i]);
        EXPECT_TRUE(Shows(run.dumps[static_cast<size_t>(i + 1)], "SettingBox", shown[i])) << i;
    }
    const vel::Json& changed = run.dumps[4];
    const vel::Json& m = changed["modules"];
    EXPECT_EQ(m["reducedEffect"], 2);
    EXPECT_EQ(m["volumeBackground"], 0);
    EXPECT_EQ(m["volumeAction"], 0);
    EXPECT_EQ(m["skyEffect"], 0) << "the sky row only shows the setting";
    // A switch between 0 and 1, checked against its own starting value: 0 must become 1, and 1
    // must become 0.
    EXPECT_EQ(m["countryEnemy"], 1 - fresh["modules"]["countryEnemy"].get<int>());
    EXPECT_EQ(m["curvedWorld"], 0);
    EXPECT_EQ(m["valueSensitivity"], 70) << "one step of the slider from 60";
    // The mixer really is silent for both groups.
    EXPECT_EQ(changed["mixer"]["music"], false);
    EXPECT_EQ(changed["mixer"]["effects"], false);
    // Music was on before the press, so the silence above comes from the button.
    EXPECT_EQ(fresh["mixer"]["music"], true);
    EXPECT_EQ(changed["browser"], "https://velmora.example/privacy");
    EXPECT_FALSE(Shown(run.dumps[5], "SettingBox")) << "the back key closes the dialog";

    // Nothing waits for the dialog to close: the next start reads every change back.
    GameRun again = RunGame({"--seed", "3"}, kOpenSettings + "dump\n", prefs.path());
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    const vel::Json& back = again.last();
    // Compared with dump 4 of the first launch, so this loop needs no second list of expected
    // numbers.
    for (const char* field : {"reducedEffect", "volumeBackground", "volumeAction", "countryEnemy",
                              "curvedWorld", "valueSensitivity"})
        EXPECT_EQ(back["modules"][field], m[field]) << field;
    EXPECT_EQ(back["mixer"]["music"], false);
    // "Low" is the label of stored level 2, while "Off" may come from any row that is switched
    // off.
    EXPECT_TRUE(Shows(back, "SettingBox", "Low"));
    EXPECT_TRUE(Shows(back, "SettingBox", "Off"));
}

// Picks Japanese, then Arabic, then restarts. The first pick closes only the picker, so the script
// leaves the settings with the back key and opens them again before the second.
TEST(Settings, PickedLanguageRelabelsTheScreensAtOnceAndStays) {
    TempDir prefs;
    GameRun run = RunGame({"--seed", "3"},
                          kOpenSettings +
                              "press ButtonLanguage\nwait 0.5\ndump\n"
                              "press Language7\nwait 0.5\ndump\n"
                              "key back\nwait 0.6\npress ButtonSetting\nwait 0.5\n"
                              "press ButtonLanguage\nwait 0.5\npress Language6\nwait 0.5\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.dumps.size(), 3u);
    const vel::Json& picker = run.dumps[0];
    EXPECT_TRUE(Shown(picker, "ListLanguageBox"));
    // Counted from zero, the list matches the button numbers used in the script: 日本語 is 7 and عربى
    // is 6. The check itself ignores the order.
    for (const char* name : {"English", "Русский", "Français", "Deutsche", "Español", "Português",
                             "عربى", "日本語", "한국어", "中文", "Tiếng Việt"})
        EXPECT_TRUE(Shows(picker, "ListLanguageBox", name)) << name;

    const vel::Json& japanese = run.dumps[1];
    EXPECT_EQ(japanese["modules"]["indexLanguage"], 7);
    EXPECT_FALSE(Shown(japanese, "ListLanguageBox")) << "the picker closes";
    EXPECT_TRUE(Shows(japanese, "SettingBox", "設定"));
    EXPECT_TRUE(Shows(japanese, "SettingBox", "JP"));
    EXPECT_TRUE(Shows(japanese, "MenuUI", "タップしてプレイ")) << "the menu behind changed too";
    // Counts only together with the line above, which proves that the menu has texts in this dump.
    EXPECT_FALSE(Shows(japanese, "MenuUI", "TAP TO PLAY"));
    EXPECT_EQ(run.dumps[2]["modules"]["indexLanguage"], 6);
    EXPECT_TRUE(Shows(run.dumps[2], "MenuUI", "المس للعب"));

    // The choice is stored as its code and wins over the device's language next time.
    GameRun again = RunGame({"--seed", "3", "--lang", "Russian"},
                            "until scene == \"Play\" 15\nframes 10\ndump\n", prefs.path());
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    // The device says Russian, which would be index 1, and English would be 0, so 6 can only come
    // from the stored choice.
    EXPECT_EQ(again.last()["modules"]["indexLanguage"], 6);
    EXPECT_TRUE(Shows(again.last(), "MenuUI", "المس للعب"));
}

// The script goes on past the button on purpose: a game that kept running would write the dump.
// Exit code 0 tells a proper end from a refused script (2) or an until that ran out of time (3).
TEST(Settings, QuitEndsTheGame) {
    TempDir prefs;
    GameRun run =
        RunGame({"--seed", "3"}, kOpenSettings + "press ButtonQuit\nwait 2\ndump\n", prefs.path());
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(run.dumps.empty()) << "the game ended before the script's last step";
}

}  // namespace
}  // namespace vel::test
