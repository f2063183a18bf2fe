// The language table file, text lookup, and the language-to-country table.
#include "game/localization/AllLanguages.hpp"
#include "game/online/GetCountryPlayer.hpp"
#include "game/state/Modules.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

// Loads the language table into the static lists of AllLanguages and checks its texts, its lookups
// and how it treats damaged files. A text list is indexed by language number, from 0 for English
// to 10 for Vietnamese, so the order of the languages is part of the data. Because the lists are
// static, the fixtures empty them before and after each test. One fixture reads the shipped files,
// the other a copy that it may damage. The last test checks the separate mapping from language
// names to country codes.
const std::filesystem::path kTable =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "localization" / "languages.json";

// Modules is reset along with the table, because AllLanguages::Get picks the text by
// Modules::indexLanguage, which one of the tests changes.
class AllLanguagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AllLanguages::Reset();
        Modules::ResetToDefaults();
    }
    void TearDown() override {
        AllLanguages::Reset();
        Modules::ResetToDefaults();
        // Removing a path that does not exist is no error, so this holds for tests that wrote no
        // file.
        std::filesystem::remove(scratch_);
    }
    std::filesystem::path Write(const std::string& text) {
        std::ofstream(scratch_) << text;
        return scratch_;
    }
    std::filesystem::path scratch_ = std::filesystem::temp_directory_path() /
                                     ("vd-lang-" + std::to_string(::getpid()) + ".json");
};

// The order is checked as well as the content: another order would give every number used
// elsewhere, such as 7 for Japanese, the texts of a wrong language.
TEST_F(AllLanguagesTest, ShippedTableHasElevenLanguagesInOrder) {
    // Nothing below makes sense without a table, so a failed load ends the test here.
    ASSERT_TRUE(AllLanguages::Load(kTable));
    EXPECT_EQ(AllLanguages::listLangShort, (AllLanguages::Texts{"EN", "RU", "FR", "DE", "ES", "PT",
                                                                "SA", "JP", "KR", "CN", "VN"}));
    EXPECT_EQ(AllLanguages::listLanguage[1], "Русский");
    EXPECT_EQ(AllLanguages::listLanguage[10], "Tiếng Việt");
    EXPECT_EQ(AllLanguages::listSupport, std::vector<bool>(11, true));
    EXPECT_EQ(AllLanguages::gameName, "Velmora Dash");
    // English texts whose form other screens rely on.
    const std::pair<const AllLanguages::Texts*, const char*> english[] = {
        {&AllLanguages::menuWaitMoment, "Wait a moment..."},
        {&AllLanguages::menuTapToPlay, "Tap to play"},
        {&AllLanguages::menuOn, "On"},
        {&AllLanguages::menuMedium, "Medium"},
        {&AllLanguages::menuCompititor, "COMPETITOR\n(Need to reset)"},
        {&AllLanguages::playWinXTimes, "WIN ? TIMES"},
        {&AllLanguages::playStartIn, "Resume in"},
        {&AllLanguages::playKeyNeed, "NEED KEYS:"},
        {&AllLanguages::playUseHoverboard, "Double tap to\nuse <color=lime>HOVERBOARD</color>"},
        {&AllLanguages::topNoName, "No name"},
        {&AllLanguages::shopTotal, "Total:"},
        {&AllLanguages::shopNotEnough, "Not enough coin"},
        {&AllLanguages::otherNewHighScore, "NEW HIGH SCORE"},
        {&AllLanguages::notifiContent,
         "You can be the best! Hurry back and put your skills at test!"},
        {&AllLanguages::menuNoteInvite,
         "Send out invitations to your friends <color=green>(300 coins/ friend)</color>. The "
         "more friends you invite, the more coins you will get."},
        {&AllLanguages::menuInforDetail, "Velmora Dash is a fun, addicting, endless running game."},
        {&AllLanguages::menuInforEnd, "points, in Velmora Dash"},
    };
    // at() throws on an empty list, so a text that was not loaded fails the test instead of being
    // read out of bounds.
    for (const auto& [key, text] : english) EXPECT_EQ(key->at(0), text);
    // The title is put into every language's built texts.
    for (int i = 0; i < AllLanguages::kLanguageCount; ++i) {
        // The notification title is the name alone, so it is compared whole; the next text only
        // contains the name, at a place that differs by language, so it is searched.
        EXPECT_EQ(AllLanguages::notifiTitle[static_cast<size_t>(i)], "Velmora Dash");
        EXPECT_NE(AllLanguages::menuInforEnd[static_cast<size_t>(i)].find("Velmora Dash"),
                  std::string::npos);
        // The coin amount must survive translation, in whatever sentence it stands.
        EXPECT_NE(AllLanguages::menuNoteInvite[static_cast<size_t>(i)].find("300"),
                  std::string::npos);
    }
    EXPECT_EQ(AllLanguages::menuInforEnd[10], "diem, trong tro choi Velmora Dash");
    // Per-item keys: characters, boards, prizes.
    EXPECT_EQ(AllLanguages::heroInfoHero.size(), 7u);
    // These lists have one row for each item, and each row holds the texts by language; the size
    // is the number of items, not of languages.
    EXPECT_EQ(AllLanguages::heroInfoHoverboard.size(), 10u);
    EXPECT_EQ(AllLanguages::otherNameItemBonus.size(), 5u);
    EXPECT_EQ(AllLanguages::otherInfoItemBonus.size(), 5u);
    EXPECT_EQ(AllLanguages::Get(AllLanguages::otherNameItemBonus, 0), "COIN PACKAGE");
    // There are five prizes, so 5 is one past the last row: the lookup answers with an empty text
    // instead of failing.
    EXPECT_EQ(AllLanguages::Get(AllLanguages::otherNameItemBonus, 5), "");
    // Texts follow the current language.
    Modules::indexLanguage = 7;
    // The same call now gives Japanese: the lookup reads the language number at each call, so a
    // change needs no reload.
    EXPECT_EQ(AllLanguages::Get(AllLanguages::topLoading), "読み込み中");
    EXPECT_EQ(AllLanguages::CodeOf(7), "JP");
    // A number outside the table falls back to English.
    EXPECT_EQ(AllLanguages::CodeOf(42), "EN");
    EXPECT_EQ(AllLanguages::FontA(), "");  // until the resource holder hands them over
    // The name leads to the static list itself, not to a copy; an unknown name gives null, which a
    // caller has to check.
    EXPECT_EQ(AllLanguages::Find("topLoading"), &AllLanguages::topLoading);
    EXPECT_EQ(AllLanguages::Find("nope"), nullptr);
}

// Every text of every language, key by key: eleven texts, none empty, none the same as
// English where the language writes another script (a forgotten translation).
TEST_F(AllLanguagesTest, EveryKeyHasElevenTranslatedTexts) {
    ASSERT_TRUE(AllLanguages::Load(kTable));
    // TextsOf gives pairs of key and text in the same order for each language, so index k means
    // the same key in both lists below.
    const auto english = AllLanguages::TextsOf(0);
    // Guards against an empty or shortened table, with which the loops below would pass without
    // checking much.
    ASSERT_GT(english.size(), 133u);
    for (int l = 1; l < AllLanguages::kLanguageCount; ++l) {
        const auto texts = AllLanguages::TextsOf(l);
        ASSERT_EQ(texts.size(), english.size());
        // Russian is 1, and Arabic, Japanese, Korean and Chinese are 6 to 9. The others write
        // Latin letters, so a text equal to the English one can be right there and is not
        // reported.
        const bool ownScript = l == 1 || (l >= 6 && l <= 9);
        for (size_t k = 0; k < texts.size(); ++k) {
            EXPECT_FALSE(texts[k].second.empty()) << texts[k].first << " " << l;
            // Names may stay the same in every script. Searching backwards from position 0 can
            // match only at the start, so the last test is for a prefix and takes in the key of
            // every board, whatever follows the name.
            const bool sharedName = texts[k].first == "notifiTitle" ||
                                    texts[k].first == "onlineVs" ||
                                    texts[k].first.rfind("heroInfoHoverboard", 0) == 0;
            if (ownScript && !sharedName) {
                EXPECT_NE(texts[k].second, english[k].second) << texts[k].first << " " << l;
            }
        }
    }
}

// Works on a copy of the localization folder in the temporary directory, named by process id so
// that parallel runs do not meet. The shipped files are never edited.
class LanguageFiles : public ::testing::Test {
  protected:
    // The test below also calls this between its cases, so it has to work when a damaged copy from
    // the case before is still there.
    void SetUp() override {
        AllLanguages::Reset();
        dir_ = std::filesystem::temp_directory_path() / ("vd-lang-" + std::to_string(::getpid()));
        // The old copy must go first: copying onto files that exist is an error without an option
        // to overwrite.
        std::filesystem::remove_all(dir_);
        std::filesystem::copy(kTable.parent_path(), dir_);
    }
    void TearDown() override {
        AllLanguages::Reset();
        std::filesystem::remove_all(dir_);
    }
    // Replaces the first `from` in one file of the copy.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        // An assertion in this helper leaves only the helper, but the test is still marked as
        // failed, so a case whose text is no longer in the file cannot pass unnoticed.
        std::string s;
        {
            // The inner block closes the file before it is opened again for writing.
            std::ifstream in(dir_ / file);
            // Reads the bytes as they are; a formatted read would drop the white space, and then
            // the search texts with blanks would not be found.
            s.assign(std::istreambuf_iterator<char>(in), {});
        }
        const size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        std::ofstream(dir_ / file) << s.replace(at, from.size(), to);
    }
    std::filesystem::path dir_;
};

// Loading is all or nothing: any fault in the main file or in a file it names gives false, and the
// lists keep what the last good load put there.
TEST_F(LanguageFiles, BrokenTableIsRefusedAndTheOldOneKept) {
    ASSERT_TRUE(AllLanguages::Load(kTable));
    struct Case {
        const char* file;
        const char* from;
        const char* to;
    };
    // Each row breaks one rule and leaves the rest of the copy good: syntax, a missing key, a
    // wrong type, ten languages instead of eleven, a missing file, a short list, an empty text, an
    // unknown key. The last row puts an empty list in front of the heroes, so there are eight rows
    // and the first has no texts.
    const Case cases[] = {
        {"languages.json", "{", "{ not json"},
        {"languages.json", "\"languages\"", "\"langs\""},
        {"languages.json", R"("code": "RU")", R"("code": 7)"},
        {"languages.json", R"("support": true},)", R"("support": "yes"},)"},
        {"languages.json", R"({"name": "English", "code": "EN", "support": true},)", ""},
        {"languages.json", R"("top_shop.json")", R"("missing.json")"},
        {"top_shop.json", "\"Loading\",", ""},                 // ten texts
        {"top_shop.json", "\"Sans nom\"", "\"\""},             // an empty text
        {"top_shop.json", "\"topNoName\"", "\"topNoNames\""},  // unknown key, one missing
        {"hero.json", "\"heroInfoHero\": [", "\"heroInfoHero\": [[],"},
    };
    for (const Case& c : cases) {
        // Called by hand for a fresh copy and an empty table; otherwise the damage of the earlier
        // rows would add up and hide which one was refused.
        SetUp();
        // A good table is loaded first, so that there is something to keep when the damaged one is
        // refused.
        ASSERT_TRUE(AllLanguages::Load(kTable));
        Edit(c.file, c.from, c.to);
        EXPECT_FALSE(AllLanguages::Load(dir_ / "languages.json")) << c.file << ": " << c.to;
        // The table keeps what it held.
        EXPECT_EQ(AllLanguages::listLangShort.size(), 11u);
        // These two lists come from the file that several rows damage. Had the short list been
        // taken over, the size here would be 10; had the empty text been, index 2 would be blank.
        EXPECT_EQ(AllLanguages::topLoading.size(), 11u);
        EXPECT_EQ(AllLanguages::topNoName[2], "Sans nom");
    }
    EXPECT_FALSE(AllLanguages::Load("/nonexistent/languages.json"));
}

// Several names may share one code, as the three forms of Chinese do. A name that is not known,
// the empty one included, gives the word "Null" and not an empty text.
TEST(GetCountryPlayerTable, LanguagesMapToTheLeaderboardsCountryCodes) {
    struct Case {
        const char* language;
        const char* code;
    };
    // The codes are compared as they stand, including those that differ from the ISO code of the
    // country, such as HK for Czech, so changing one in the table fails here.
    const Case cases[] = {
        {"English", "US"},
        {"Spanish", "ES"},
        {"Russian", "RU"},
        {"Bulgarian", "BJ"},
        {"Czech", "HK"},
        {"Faroese", "FU"},
        {"Greek", "JR"},
        {"Basque", "US"},
        {"Dutch", "BE"},
        {"SerboCroatian", "SP"},
        {"Serbo-Croatian", "SP"},
        {"ChineseSimplified", "CN"},
        {"ChineseTraditional", "CN"},
        {"Chinese", "CN"},
        {"Vietnamese", "VN"},
        {"Arabic", "SA"},
        {"Japanese", "JP"},
        {"Korean", "KR"},
        {"Unknown", "Null"},
        {"Klingon", "Null"},
        {"", "Null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCountryPlayer::ToCountryCode(c.language), c.code) << c.language;
    }
}

}  // namespace
}  // namespace vel::test
