// Colour markup parsing and the named colours.
#include "platform/ui/RichText.hpp"

#include "platform/ui/FontLibrary.hpp"

#include <algorithm>
#include <cctype>

namespace vel {

// Splits colour markup into plain characters and a colour index for each one. Parse decodes the
// text, walks it once with a stack of open colours, and asks NamedColor to resolve each tag's
// value, either hex digits after # or a name from the table in any letter case. A value that
// doesn't resolve comes back empty, and Parse then leaves the tag in the text as it was written.
std::optional<Color32> RichText::NamedColor(std::string_view name) {
    if (!name.empty() && name.front() == '#') {
        const std::string_view hex = name.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        uint32_t v = 0;
        for (char c : hex) {
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
            if (d < 0) return std::nullopt;
            // Eight digits fill the 32 bits exactly, so nothing is lost by the shift.
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // Six digits get an opaque alpha: #FF8000 becomes 0xFF8000FF, which unpacks to 255, 128,
        // 0, 255.
        if (hex.size() == 6) v = (v << 8) | 0xFF;
        return Color32{v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
    }
    struct Named {
        std::string_view name;
        uint32_t rgb;
    };
    // The usual web colour values.
    static constexpr Named kNames[] = {
        {"aqua", 0x00FFFF},    {"black", 0x000000},   {"blue", 0x0000FF},
        {"brown", 0xA52A2A},   {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0},
        {"fuchsia", 0xFF00FF}, {"gold", 0xFFD700},    {"green", 0x008000},
        {"grey", 0x808080},    {"gray", 0x808080},    {"lightblue", 0xADD8E6},
        {"lime", 0x00FF00},    {"magenta", 0xFF00FF}, {"maroon", 0x800000},
        {"navy", 0x000080},    {"olive", 0x808000},   {"orange", 0xFFA500},
        {"pink", 0xFFC0CB},    {"purple", 0x800080},  {"red", 0xFF0000},
        {"silver", 0xC0C0C0},  {"teal", 0x008080},    {"white", 0xFFFFFF},
        {"yellow", 0xFFFF00},
    };
    // The table's names are lowercase, so the copy is lowered to let "Red" match.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Named& n : kNames) {
        if (n.name == lower) {
            return Color32{(n.rgb >> 16) & 0xFF, (n.rgb >> 8) & 0xFF, n.rgb & 0xFF, 0xFF};
        }
    }
    return std::nullopt;
}

// "a<color=red>b</color>c" gives the text "abc", one colour, and colorOf -1, 0, -1, where -1 means
// no tag applies. text and colorOf grow together and stay the same length.
RichText RichText::Parse(std::string_view utf8, bool markup) {
    RichText out;
    const std::u32string in = DecodeUtf8(utf8);
    // Holds indices into out.colors, the innermost open tag last. Colours are never removed, so
    // the indices stay valid after a tag closes.
    std::vector<int> stack;
    const std::u32string open = U"<color=", close = U"</color>";
    size_t i = 0;
    while (i < in.size()) {
        if (markup && in[i] == U'<') {
            // A closing tag with nothing open fails this test and is kept as text.
            if (in.compare(i, close.size(), close) == 0 && !stack.empty()) {
                stack.pop_back();
                i += close.size();
                continue;
            }
            if (in.compare(i, open.size(), open) == 0) {
                const size_t end = in.find(U'>', i);
                if (end != std::u32string::npos) {
                    std::string value =
                        EncodeUtf8(in.substr(i + open.size(), end - i - open.size()));
                    // Quotes are dropped only as a matching pair; the length test stops a lone
                    // quote from counting as both ends.
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front()) {
                        value = value.substr(1, value.size() - 2);
                    }
                    if (auto c = NamedColor(value)) {
                        out.colors.push_back(*c);
                        stack.push_back(static_cast<int>(out.colors.size()) - 1);
                        i = end + 1;
                        continue;
                    }
                }
            }
        }
        // A rejected tag loses nothing: its '<' is copied and the scan goes on with the next
        // character.
        out.text.push_back(in[i]);
        out.colorOf.push_back(stack.empty() ? -1 : stack.back());
        ++i;
    }
    return out;
}

}  // namespace vel
