// Checks and cleaning of player-supplied fields.
#include "server/leaderboard/InputRules.hpp"

#include <charconv>

namespace vel::leaderboard {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    // The lead byte gives the length and the first payload bits, and each continuation byte then
    // adds six more. For "é" (C3 A9) that is 3, then 3 << 6 | 0x29 = 0xE9. The caller must pass i
    // < text.size().
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this test also keeps the loop below
    // inside the view.
    if (i + len > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length, so C0 80 decodes to 0, falls below kMin[2] = 0x80 and is refused
    // as overlong.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

}  // namespace

std::optional<std::string> CleanText(std::string_view text, std::size_t maxCodePoints) {
    std::string out;
    out.reserve(text.size());
    std::size_t codePoints = 0;
    // The loop runs to the end even after the limit is reached, so a malformed byte in the part
    // that is cut off still refuses the whole text.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = Utf8Length(text, i);
        if (len == 0) {
            return std::nullopt;
        }
        if (codePoints < maxCodePoints) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (len == 1 && (c < 0x20 || c == 0x7F || c == ';')) {
                out.push_back(' ');
            } else {
                out.append(text.substr(i, len));
            }
            ++codePoints;
        }
        i += len;
    }
    // Trimming comes after the cut, so leading spaces count towards maxCodePoints. Text of nothing
    // but spaces gives an empty string, which callers can tell from nullopt.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t ceiling) {
    // Eighteen digits stay below 10^18, which fits an int64, so the conversion cannot overflow.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    // from_chars would accept a leading minus, so anything but digits is refused first. Leading
    // zeros pass: "007" gives 7.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value >= ceiling) {
        return std::nullopt;
    }
    return value;
}

bool IsValidDevice(std::string_view device) {
    // "Null" has only permitted letters, so it needs its own test.
    if (device.empty() || device.size() > 128 || device == "Null") {
        return false;
    }
    for (const char c : device) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> NormalizeCountry(std::string_view country) {
    // This has to come before the length test, which would refuse the four letters of "Null".
    if (country.empty() || country == "Null") {
        return std::string("Null");
    }
    if (country.size() != 2) {
        return std::nullopt;
    }
    std::string out;
    // Only the form is checked, not whether the country exists: "de" gives "DE", "d1" gives
    // nullopt.
    for (const char c : country) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string NormalizeAvatar(std::string_view avatar, std::size_t maxLength) {
    if (avatar.size() > maxLength) {
        return "Null";  // a cut address would point somewhere else
    }
    // The size in bytes is already within maxLength, so CleanText cannot shorten the address here.
    // Outer spaces are trimmed; a space, ';' or control character left inside makes the result
    // "Null".
    auto cleaned = CleanText(avatar, maxLength);
    if (!cleaned || cleaned->find(' ') != std::string::npos) {
        return "Null";
    }
    if (cleaned->rfind("https://", 0) != 0 && cleaned->rfind("http://", 0) != 0) {
        return "Null";
    }
    return *cleaned;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input never revisits its own output, but text that is already escaped is
    // escaped again: "&lt;" becomes "&amp;lt;".
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace vel::leaderboard
