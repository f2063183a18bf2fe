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

bool HasLetter(std::string_view utf8) {
    for (char32_t c : DecodeUtf8(utf8)) {
        switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
            case UTF8PROC_CATEGORY_LU:
            case UTF8PROC_CATEGORY_LL:
            case UTF8PROC_CATEGORY_LT:
            case UTF8PROC_CATEGORY_LM:
            case UTF8PROC_CATEGORY_LO:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace vel
