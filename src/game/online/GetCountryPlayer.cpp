// GetCountryPlayer: the language-to-country table.
#include "game/online/GetCountryPlayer.hpp"

#include <unordered_map>

namespace vd {

std::string GetCountryPlayer::ToCountryCode(const std::string& systemLanguage) {
    // Some codes are not the country's ISO code (BJ, HK, FU, JR, SP): the leaderboard
    // groups players by these exact codes, so they stay as they are.
    static const std::unordered_map<std::string, std::string> table = {
        {"Afrikaans", "ZA"},
        {"Arabic", "SA"},
        {"Basque", "US"},
        {"Belarusian", "BY"},
        {"Bulgarian", "BJ"},
        {"Catalan", "ES"},
        {"Chinese", "CN"},
        {"Czech", "HK"},
        {"Danish", "DK"},
        {"Dutch", "BE"},
        {"English", "US"},
        {"Estonian", "EE"},
        {"Faroese", "FU"},
        {"Finnish", "FI"},
        {"French", "FR"},
        {"German", "DE"},
        {"Greek", "JR"},
        {"Hebrew", "IL"},
        {"Hungarian", "HU"},
        {"Icelandic", "IS"},
        {"Indonesian", "ID"},
        {"Italian", "IT"},
        {"Japanese", "JP"},
        {"Korean", "KR"},
        {"Latvian", "LV"},
        {"Lithuanian", "LT"},
        {"Norwegian", "NO"},
        {"Polish", "PL"},
        {"Portuguese", "PT"},
        {"Romanian", "RO"},
        {"Russian", "RU"},
        {"Slovak", "SK"},
        {"Slovenian", "SI"},
        {"Spanish", "ES"},
        {"Swedish", "SE"},
        {"Thai", "TH"},
        {"Turkish", "TR"},
        {"Ukrainian", "UA"},
        {"Vietnamese", "VN"},
        // The platform writes these without spaces or brackets; both spellings count.
        {"SerboCroatian", "SP"},
        {"Serbo-Croatian", "SP"},
        {"ChineseSimplified", "CN"},
        {"Chinese (simplified)", "CN"},
        {"ChineseTraditional", "CN"},
        {"Chinese (traditional)", "CN"},
        {"Unknown", "Null"},
        {"unknown", "Null"},
    };
    const auto it = table.find(systemLanguage);
    return it == table.end() ? "Null" : it->second;
}

}  // namespace vd
