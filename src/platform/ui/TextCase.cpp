// Upper-casing through utf8proc's case tables.
#include "platform/ui/TextCase.hpp"

#include "platform/ui/FontLibrary.hpp"

#include <utf8proc.h>

namespace vel {

std::string ToUpperText(std::string_view utf8) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(utf8)) {
        // The one common letter whose capital is two letters in the simple tables' place.
        if (c == U'ß') {
            out += U"SS";
            continue;
        }
        out.push_back(static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))));
    }
    return EncodeUtf8(out);
}

}  // namespace vel
