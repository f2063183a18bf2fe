// The language table file, text lookup, and the language-to-country table.
#include "game/localization/AllLanguages.hpp"
#include "game/online/GetCountryPlayer.hpp"
#include "game/state/Modules.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace vd::test {
namespace {

const std::filesystem::path kTable =
    std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "localization" / "languages.json";

class AllLanguagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AllLanguages::Reset();
        Modules::ResetToDefaults();
    }
    void TearDown() override {
        AllLanguages::Reset();
        Modules::ResetToDefaults();
        std::filesystem::remove(scratch_);
    }
    std::filesystem::path Write(const std::string& text) {
        std::ofstream(scratch_) << text;
        return scratch_;
    }
    std::filesystem::path scratch_ = std::filesystem::temp_directory_path() /
                                     ("vd-lang-" + std::to_string(::getpid()) + ".json");
};

TEST_F(AllLanguagesTest, ShippedTableHasElevenLanguagesInOrder) {
    ASSERT_TRUE(AllLanguages::Load(kTable));
    EXPECT_EQ(AllLanguages::listLangShort, (AllLanguages::Texts{"EN", "RU", "FR", "DE", "ES", "PT",
                                                                "SA", "JP", "KR", "CN", "VN"}));
    EXPECT_EQ(AllLanguages::listLanguage[1], "Русский");
    EXPECT_EQ(AllLanguages::listLanguage[10], "Tiếng Việt");
    EXPECT_EQ(AllLanguages::listSupport, std::vector<bool>(11, true));
    EXPECT_EQ(AllLanguages::menuWaitMoment[0], "Wait a moment...");
    EXPECT_EQ(AllLanguages::topNoName[0], "No name");
    EXPECT_EQ(AllLanguages::topLoading[0], "Loading");
    for (const auto* key :
         {&AllLanguages::menuWaitMoment, &AllLanguages::topNoName, &AllLanguages::topLoading}) {
        for (const auto& text : *key) EXPECT_FALSE(text.empty());
    }
    EXPECT_EQ(AllLanguages::gameName, "Velmora Dash");
    // Texts follow the current language.
    Modules::indexLanguage = 7;
    EXPECT_EQ(AllLanguages::Get(AllLanguages::topLoading), "読み込み中");
    EXPECT_EQ(AllLanguages::CodeOf(7), "JP");
    EXPECT_EQ(AllLanguages::CodeOf(42), "EN");
    EXPECT_EQ(AllLanguages::FontA(), "");  // until the resource holder hands them over
}

TEST_F(AllLanguagesTest, BrokenTableIsRefusedWithFileAndPath) {
    ASSERT_TRUE(AllLanguages::Load(kTable));
    const std::string good = [] {
        std::ifstream in(kTable);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "{ not json",
        replaced("\"languages\"", "\"langs\""),
        replaced(R"("code": "RU")", R"("code": 7)"),
        replaced(R"("support": true },)", R"("support": "yes" },)"),
        replaced("\"Loading\",", ""),  // ten texts for topLoading
        replaced("\"topNoName\"", "\"topNoNames\""),
        replaced(R"({ "name": "English", "code": "EN", "support": true },)", ""),
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(AllLanguages::Load(Write(text))) << text.substr(0, 80);
        // The table keeps what it held.
        EXPECT_EQ(AllLanguages::listLangShort.size(), 11u);
        EXPECT_EQ(AllLanguages::topLoading.size(), 11u);
    }
    EXPECT_FALSE(AllLanguages::Load("/nonexistent/languages.json"));
}

TEST(GetCountryPlayerTable, LanguagesMapToTheLeaderboardsCountryCodes) {
    struct Case {
        const char* language;
        const char* code;
    };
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
}  // namespace vd::test
