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

// The TOML library (3.3) runs into undefined behaviour when it tests some characters
// outside ASCII for whitespace, and where it does so depends on how it tokenizes broken
// text. Settings are addresses and a title, so the file is plain ASCII (a string may
// still spell any character as a backslash-u escape). Returns the line of the first
// other byte, or 0.
int LineOfNonAscii(std::string_view text) {
    int line = 1;
    for (const char c : text) {
        if (c == '\n') ++line;
        if (static_cast<unsigned char>(c) >= 0x80) return line;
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
    if (const int line = LineOfNonAscii(text)) {
        log::Error("Settings", "{}:{}: a character outside ASCII (write it as \\uXXXX in a string)",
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
    Take(t, "secondAdsBase", secondAdsBase);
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
