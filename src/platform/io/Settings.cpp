// Settings loaded from TOML with built-in defaults.
#include "platform/io/Settings.hpp"

#include "platform/io/Log.hpp"

#include <toml++/toml.h>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vel {

namespace {
void Take(const toml::table& t, const char* key, std::string& field) {
    if (auto v = t[key].value<std::string>()) field = *v;
}

// The TOML library (3.3) runs into undefined behaviour when it tests some non-ASCII
// characters for whitespace: outside strings and comments, where any such character is
// an error anyway, and after a backslash in a multi-line basic string. Such a text is
// refused here, before the parser sees it. Returns the line of the first one, or 0.
// A quote opens a string only where a key or a value begins; anywhere else (inside a
// bare value, say) the parser reads on through it, and so does this check.
int LineOfUnsafeCharacter(std::string_view text) {
    enum class In { Value, Comment, Basic, MultiBasic, Literal, MultiLiteral } in = In::Value;
    int line = 1;
    char prev = '\n';  // the last character outside strings and blanks
    const auto starts = [&](size_t i, std::string_view what) {
        return text.substr(i, what.size()) == what;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (c == '\n') ++line;
        switch (in) {
            case In::Value: {
                if (!ascii) return line;
                const bool opens =
                    prev == '\n' || prev == '=' || prev == '[' || prev == ',' || prev == '{';
                if (c == '#') {
                    in = In::Comment;
                } else if (opens && starts(i, "\"\"\"")) {
                    in = In::MultiBasic;
                    i += 2;
                } else if (opens && starts(i, "'''")) {
                    in = In::MultiLiteral;
                    i += 2;
                } else if (opens && c == '"') {
                    in = In::Basic;
                } else if (opens && c == '\'') {
                    in = In::Literal;
                }
                if (c != ' ' && c != '\t' && c != '\r') prev = c;
                break;
            }
            case In::Comment:
                if (c == '\n') {
                    in = In::Value;
                    prev = '\n';
                }
                break;
            case In::Basic:
                if (c == '\\') {
                    ++i;  // the escaped character, whatever it is
                } else if (c == '"' || c == '\n') {
                    in = In::Value;
                    prev = c;
                }
                break;
            case In::Literal:
                if (c == '\'' || c == '\n') {
                    in = In::Value;
                    prev = c;
                }
                break;
            case In::MultiBasic:
                if (c == '\\') {
                    // An escape, or a line-ending backslash and the blanks it swallows.
                    size_t j = i + 1;
                    while (j < text.size() && (text[j] == ' ' || text[j] == '\t' ||
                                               text[j] == '\r' || text[j] == '\n')) {
                        if (text[j] == '\n') ++line;
                        ++j;
                    }
                    if (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80) return line;
                    i = j == i + 1 ? j : j - 1;
                } else if (starts(i, "\"\"\"")) {
                    in = In::Value;
                    prev = '"';
                    i += 2;
                    // Up to two more quotes belong to the string.
                    for (int extra = 0; extra < 2 && i + 1 < text.size() && text[i + 1] == '"';
                         ++extra)
                        ++i;
                }
                break;
            case In::MultiLiteral:
                if (starts(i, "'''")) {
                    in = In::Value;
                    prev = '\'';
                    i += 2;
                    for (int extra = 0; extra < 2 && i + 1 < text.size() && text[i + 1] == '\'';
                         ++extra)
                        ++i;
                }
                break;
        }
    }
    return 0;
}
}  // namespace

bool Settings::LoadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("Settings", "{}: cannot be read", file.string());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return LoadText(text, file.string());
}

bool Settings::LoadText(std::string_view text, const std::string& source) {
    if (const int line = LineOfUnsafeCharacter(text)) {
        log::Error("Settings",
                   "{}:{}: a character outside ASCII where only a string or a comment "
                   "may hold one",
                   source, line);
        return false;
    }
    toml::table t;
    try {
        t = toml::parse(text, source);
    } catch (const toml::parse_error& err) {
        log::Error("Settings", "{}: {}", source, std::string(err.description()));
        return false;
    }
    Take(t, "gameName", gameName);
    Take(t, "serverBase", serverBase);
    Take(t, "configBase", configBase);
    Take(t, "raceAddress", raceAddress);
    Take(t, "linkStoreGame", linkStoreGame);
    Take(t, "linkIconGame", linkIconGame);
    Take(t, "linkChange", linkChange);
    Take(t, "linkShortFB", linkShortFB);
    Take(t, "linkPrivacy", linkPrivacy);
    Take(t, "reverseGeocodeBase", reverseGeocodeBase);
    log::Info("Settings", "read {}", source);
    return true;
}

Settings& Settings::Get() {
    static Settings s;
    return s;
}

void Settings::Reset() {
    Get() = Settings{};
}

std::filesystem::path DataDir() {
    if (const char* env = std::getenv("VELMORA_DATA_DIR"); env && *env) return env;
#ifdef VELMORA_DEFAULT_DATA_DIR
    std::error_code ec;
    if (std::filesystem::is_directory(VELMORA_DEFAULT_DATA_DIR, ec))
        return VELMORA_DEFAULT_DATA_DIR;
#endif
    return "data";
}

}  // namespace vel
