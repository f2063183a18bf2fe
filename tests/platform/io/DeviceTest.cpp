// Device facts: locale to language, the kept identifier, the fixed clock.
#include "platform/io/Device.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace vel {
namespace {

// Checks how Device turns locale names into a language and a region, keeps an identifier on disk
// and runs a clock that a test can set. The locale tests are tables of input and expected text.
// The other two change state that Device holds for the whole process, so they begin with Reset.
TEST(DeviceTest, LocaleNamesTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "Russian"},
        {"en_US.UTF-8", "English"},
        {"C", "English"},
        {"pt_BR", "Portuguese"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW", "ChineseTraditional"},
        {"vi_VN", "Vietnamese"},
        {"xx_YY", "Unknown"},
    };
    for (auto [locale, name] : cases) EXPECT_EQ(Device::LanguageFromLocale(locale), name) << locale;
}

// The region is the two capital letters after the first underscore, without encoding or modifier.
// Other shapes, such as "en_us" or "zh_Hant_TW", give an empty text.
TEST(DeviceTest, LocaleNamesTheRegion) {
    const std::pair<const char*, const char*> cases[] = {
        {"vi_VN.UTF-8", "VN"}, {"de_DE@euro", "DE"}, {"pt_BR", "BR"},
        {"C.UTF-8", ""},       {"en", ""},           {"sr_RS@latin", "RS"},
        {"en_us", ""},         {"zh_Hant_TW", ""},
    };
    for (auto [locale, region] : cases)
        EXPECT_EQ(Device::RegionFromLocale(locale), region) << locale;
}

TEST(DeviceTest, IdentifierIsMadeOnceAndKept) {
    Device::Reset();
    auto dir =
        std::filesystem::temp_directory_path() / ("velmora-id-" + std::to_string(::getpid()));
    // Clears leftovers, so the first load has to make a new identifier.
    std::filesystem::remove_all(dir);
    Device::LoadDeviceId(dir);
    const std::string first = Device::DeviceId();
    EXPECT_GT(first.size(), 5u);
    // Forgets the identifier in memory, so the second load can only get it from the directory.
    Device::Reset();
    Device::LoadDeviceId(dir);
    EXPECT_EQ(Device::DeviceId(), first);
    std::filesystem::remove_all(dir);
}

TEST(DeviceTest, FixedClockAdvancesWithGameTime) {
    Device::Reset();
    auto start = DateTime::Parse("2026-12-31T23:59:30");
    ASSERT_TRUE(start);
    Device::SetClock(*start);
    // 45 s after 23:59:30 crosses midnight, month and year at once.
    Device::AdvanceClock(45.0);
    EXPECT_EQ(Device::Now().ToString(), "2027-01-01T00:00:15");
    EXPECT_FALSE(DateTime::Parse("2026-02-30T00:00:00")) << "no such day";
    EXPECT_FALSE(DateTime::Parse("yesterday"));
    Device::Reset();
}

}  // namespace
}  // namespace vel
