// Case mapping of UTF-8 text for every script (rival names, captions).
#pragma once

#include <string>
#include <string_view>

namespace vel {

// The text in capitals by the Unicode case tables: "élodie" → "ÉLODIE", "ольга" →
// "ОЛЬГА", "straße" → "STRASSE"; scripts without case (Arabic, CJK) stay as they are.
// Invalid bytes become U+FFFD.
[[nodiscard]] std::string ToUpperText(std::string_view utf8);
// Whether the text holds a letter of any script (numbers, signs and icons are not).
[[nodiscard]] bool HasLetter(std::string_view utf8);

}  // namespace vel
