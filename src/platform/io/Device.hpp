// Device facts: system language, device identifier, local clock, screen size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vel {

struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of this local wall-clock time.
    [[nodiscard]] int64_t ToSeconds() const;
    static DateTime FromSeconds(int64_t seconds);
    // Parses "YYYY-MM-DDTHH:MM:SS"; nothing on a malformed text or impossible date.
    static std::optional<DateTime> Parse(const std::string& text);
    [[nodiscard]] std::string ToString() const;
    bool operator==(const DateTime&) const = default;
};

class Device {
public:
    // The platform's name of the system language ("English", "Russian", ...): the
    // --lang value when given, else derived from LC_ALL / LC_MESSAGES / LANG.
    [[nodiscard]] static std::string SystemLanguage();
    static void SetSystemLanguage(const std::string& name);
    // Maps a locale such as "ru_RU.UTF-8" to the platform's language name; "Unknown"
    // when not known.
    [[nodiscard]] static std::string LanguageFromLocale(const std::string& locale);
    // The two-letter region of a locale ("vi_VN.UTF-8" → "VN"); empty when it has none.
    [[nodiscard]] static std::string RegionFromLocale(const std::string& locale);
    // The region of the system locale (LC_ALL, LC_MESSAGES, LANG); empty when it has
    // none, or when the system language was set (--lang) rather than read from it.
    [[nodiscard]] static std::string SystemRegion();

    // A random identifier made once and kept in `dir` (file device-id). Falls back to an
    // identifier for this process only when the folder cannot be written.
    static void LoadDeviceId(const std::filesystem::path& dir);
    [[nodiscard]] static const std::string& DeviceId();
    static void SetDeviceId(const std::string& id);

    // Local date and time. With a fixed start (--clock) the clock advances with game
    // time; otherwise it is the system's local time.
    [[nodiscard]] static DateTime Now();
    static void SetClock(const DateTime& start);
    // The date and time in UTC. A fixed start (--clock) stands for UTC as well, so two
    // test processes on one --clock share their day.
    [[nodiscard]] static DateTime UtcNow();
    // Game seconds since the fixed start; the engine feeds it every frame.
    static void AdvanceClock(double gameSeconds);

    [[nodiscard]] static int ScreenWidth();
    [[nodiscard]] static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    // Process-start state (tests).
    static void Reset();
};

}  // namespace vel
