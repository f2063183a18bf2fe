// Device facts for the desktop build.
#include "platform/io/Device.hpp"

#include "platform/io/Log.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <unordered_map>

namespace vel {
namespace {

// Holds the process-wide device facts in one DeviceState, reached through D(), and does the
// calendar arithmetic behind them. Values set by the program win over the environment: a set
// language hides the locale variables, and a set start time replaces the system clock for both Now
// and UtcNow. The fixed clock is its start plus the seconds fed to AdvanceClock, taken through
// ToSeconds and FromSeconds so that days, months and years roll over. Nothing is locked, so a call
// that changes the state must not overlap another.
struct DeviceState {
    std::string language;
    std::string deviceId;
    std::optional<DateTime> clockStart;
    double clockSeconds = 0;
    int width = 480, height = 800;
};

DeviceState& D() {
    static DeviceState d;
    return d;
}

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and
    // 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so the shift by 399 makes negative years round down and
    // keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    int maxd = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) maxd = 29;
    return d <= maxd;
}

std::string RandomId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    return id;
}

}  // namespace

int64_t DateTime::ToSeconds() const {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

DateTime DateTime::FromSeconds(int64_t s) {
    // Rounds down for times before 1970 so that rem stays within 0..86399: s = -1 gives z = -1 and
    // rem = 86399, which is 1969-12-31 23:59:59.
    int64_t z = (s >= 0 ? s : s - 86399) / 86400;
    int64_t rem = s - z * 86400;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: doe = 146096 gives 145999 / 365 = 399, where without it the result would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March, so 10 and 11 are January and February of the next calendar year; that
    // is why the year gains one below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime dt;
    dt.year = static_cast<int>(y + (m <= 2));
    dt.month = static_cast<int>(m);
    dt.day = static_cast<int>(d);
    dt.hour = static_cast<int>(rem / 3600);
    dt.minute = static_cast<int>(rem % 3600 / 60);
    dt.second = static_cast<int>(rem % 60);
    return dt;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
    DateTime dt;
    // Catches trailing text: an extra character after the seconds makes sscanf return 7 instead of
    // 6.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &dt.year, &dt.month, &dt.day,
                    &dt.hour, &dt.minute, &dt.second, &tail) != 6) {
        return std::nullopt;
    }
    // %2d also accepts a minus sign, so the lower bounds are needed too.
    if (!ValidDate(dt.year, dt.month, dt.day) || dt.hour < 0 || dt.hour > 23 || dt.minute < 0 ||
        dt.minute > 59 || dt.second < 0 || dt.second > 59) {
        return std::nullopt;
    }
    return dt;
}

std::string DateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::string Device::LanguageFromLocale(const std::string& locale) {
    static const std::unordered_map<std::string, std::string> names = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
        {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
        {"zh", "Chinese"},       {"cs", "Czech"},         {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
        {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},
        {"de", "German"},        {"el", "Greek"},         {"he", "Hebrew"},
        {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
        {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"},
        {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},
        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
        {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
        {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},
        {"sv", "Swedish"},       {"th", "Thai"},          {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
    };
    // Only the language part counts: "pt_BR.UTF-8" stops at '_' and gives "pt".
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code == "c" || code == "posix") return "English";
    if (code == "zh") {
        // zh_TW / zh_HK are traditional script.
        if (locale.find("TW") != std::string::npos || locale.find("HK") != std::string::npos ||
            locale.find("Hant") != std::string::npos) {
            return "ChineseTraditional";
        }
        return "ChineseSimplified";
    }
    auto it = names.find(code);
    return it == names.end() ? "Unknown" : it->second;
}

std::string Device::SystemLanguage() {
    if (!D().language.empty()) return D().language;
    // The first non-empty variable decides, even if it maps to "Unknown"; later ones are not
    // tried.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LanguageFromLocale(v);
    }
    return "English";
}

void Device::SetSystemLanguage(const std::string& name) {
    D().language = name;
}

std::string Device::RegionFromLocale(const std::string& locale) {
    const std::size_t sep = locale.find('_');
    if (sep == std::string::npos) return {};
    std::string region;
    for (std::size_t i = sep + 1; i < locale.size(); ++i) {
        const char c = locale[i];
        if (c == '.' || c == '@') break;
        region += c;
    }
    // Longer or lower-case parts are rejected, not cut: "zh_Hant_TW" leaves "Hant_TW" and gives an
    // empty region.
    if (region.size() != 2 || !std::isupper(static_cast<unsigned char>(region[0])) ||
        !std::isupper(static_cast<unsigned char>(region[1])))
        return {};
    return region;
}

std::string Device::SystemRegion() {
    if (!D().language.empty()) return {};
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return RegionFromLocale(v);
    }
    return {};
}

void Device::LoadDeviceId(const std::filesystem::path& dir) {
    const auto file = dir / "device-id";
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id) && id.size() > 5) {
        D().deviceId = id;
        return;
    }
    id = RandomId();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The identifier is written beside the target and renamed over it, so a failed write does not
    // leave a partial device-id.
    auto tmp = file;
    tmp += ".tmp";
    std::ofstream out(tmp, std::ios::trunc);
    out << id << '\n';
    out.close();
    // A failed open, write or close shows up in `out`, and then the rename is skipped; otherwise
    // the comma expression renames and tests ec.
    if (!out || (std::filesystem::rename(tmp, file, ec), ec)) {
        log::Warn("Device", "cannot keep the device identifier in {}; using one for this run",
                  dir.string());
    }
    D().deviceId = id;
}

const std::string& Device::DeviceId() {
    // Covers a call before LoadDeviceId: the identifier then holds until it is set, loaded or
    // reset, but is not saved.
    if (D().deviceId.empty()) D().deviceId = RandomId();
    return D().deviceId;
}

void Device::SetDeviceId(const std::string& id) {
    D().deviceId = id;
}

DateTime Device::Now() {
    if (D().clockStart) {
        // Fractions are dropped only here while clockSeconds keeps them, so short frames still add
        // up. A start of 23:59:59 plus 1.9 seconds gives 00:00:00 of the next day.
        return DateTime::FromSeconds(D().clockStart->ToSeconds() +
                                     static_cast<int64_t>(D().clockSeconds));
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime Device::UtcNow() {
    if (D().clockStart) return Now();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void Device::SetClock(const DateTime& start) {
    D().clockStart = start;
    // Time gathered before this call must not shift the new start.
    D().clockSeconds = 0;
}

void Device::AdvanceClock(double gameSeconds) {
    D().clockSeconds += gameSeconds;
}

int Device::ScreenWidth() {
    return D().width;
}
int Device::ScreenHeight() {
    return D().height;
}
void Device::SetScreenSize(int width, int height) {
    D().width = width;
    D().height = height;
}

void Device::Reset() {
    // Also drops the identifier, so the next DeviceId call makes a new one unless one is loaded or
    // set first.
    D() = DeviceState{};
}

}  // namespace vel
