// The daily run's day and replay fields.
#include "server/leaderboard/DailyRunInput.hpp"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace vel::leaderboard {

// The length and dash checks come first, so the fixed offsets used below stay inside the text.
// Only plain digits pass, so signs, spaces and short forms such as "2024-1-5" are refused and a
// day has a single spelling.
std::optional<std::chrono::sys_days> ParseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto y = digits(0, 4);
    const auto m = digits(5, 2);
    const auto d = digits(8, 2);
    if (!y || !m || !d) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(*y),
                                          std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    // Three numbers in the right places need not be a date. Without this check the conversion to
    // sys_days would roll over, and "2023-02-30" would quietly become 2 March.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(ymd);
}

// Zero padding makes the result readable by ParseDay again for the years 0 to 9999.
std::string FormatDay(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd(day);
    return fmt::format("{:04d}-{:02d}-{:02d}", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Built at compile time: -1 marks a byte outside the alphabet. Lookups go through unsigned
    // char because a plain char may be negative.
    static constexpr auto kTable = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
        }
        t[static_cast<unsigned char>(' ')] = 62;
        return t;
    }();
    std::size_t end = text.size();
    std::size_t padding = 0;
    // Strips at most two '='. A third stays in the data and is refused by the table lookup.
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    // Padding is optional but must be complete: "QQ" and "QQ==" both give "A", while "QQ=" is
    // refused.
    if (padding > 0 && text.size() % 4 != 0) {
        return std::nullopt;
    }
    if (end % 4 == 1) {
        return std::nullopt;  // no whole byte in the last group
    }
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const std::int8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v < 0) {
            return std::nullopt;
        }
        // Old bits are never cleared; they shift out at the top, and only the low `count` bits are
        // still pending. For "QUI=" the values 16 and 20 make 1044, and 1044 >> 4 is 'A'; adding 8
        // then yields 'B' with two zero bits left.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    // Bits left over must be zero, so one replay has one spelling.
    if (count > 0 && (bits & ((1U << count) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace vel::leaderboard
