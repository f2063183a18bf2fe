// GetCountryPlayer: the language-to-country table, the start-up guess and the location
// lookup.
#include "game/online/GetCountryPlayer.hpp"

#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/LocationService.hpp"
#include "platform/net/Xml.hpp"

#include <charconv>
#include <unordered_map>

namespace vel {

// Finds the player's two-letter country code and keeps it in the save data. Start makes sure a
// code is stored at once, guessing from the system region or else from the language table, and
// then, if the user allows location, starts LocationRoutine. That routine waits for a position,
// asks a geocoding service which country it lies in and overwrites the stored code only when a
// well-formed answer comes back, so a failed lookup leaves the earlier code in place.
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
    // The match is exact, capitals included; an unlisted name gives the text "Null", which Start
    // treats as no code.
    const auto it = table.find(systemLanguage);
    return it == table.end() ? "Null" : it->second;
}

// Checks the form only, two ASCII letters, and returns them in capitals: "de" becomes "DE", while
// "usa", "D1" and the empty string give nullopt.
std::optional<std::string> GetCountryPlayer::ValidCountryCode(std::string_view code) {
    if (code.size() != 2) return std::nullopt;
    std::string out;
    for (const char c : code) {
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

GetCountryPlayer::GetCountryPlayer() = default;

void GetCountryPlayer::Start() {
    const std::string stored = SaveLoadData::LoadData(nameVarCodeCountry, true);
    // A code no score post could carry (stored by an older build from an odd lookup
    // reply) is replaced like an absent one. On the desktop the locale's region says more
    // than the language does.
    if (stored.empty() || stored == "Null" || !ValidCountryCode(stored)) {
        // The language table is used only when the region is not two letters: region "at" stores
        // "AT" even on a German system, while an empty region there stores "DE". A stored "Null"
        // makes the guess run again at the next start.
        const auto region = ValidCountryCode(vel::Device::SystemRegion());
        SaveLoadData::SaveData(nameVarCodeCountry,
                               region ? *region : ToCountryCode(vel::Device::SystemLanguage()),
                               true);
    }
    // Runs even when a valid code was already stored, so the position can correct an earlier
    // guess.
    if (vel::LocationService::Get().IsEnabledByUser()) StartRoutine(LocationRoutine());
}

namespace {

// The shortest text that reads back as the same 32-bit float ("52.52", "-0.1278").
std::string FloatText(float value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal mark stays a point and cannot be confused with
    // the comma between the coordinates. It writes no terminating zero, hence the string is built
    // up to `end`.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::string GetCountryPlayer::GeocodeUrl(float latitude, float longitude) {
    // Works on a copy of the setting, whose trailing slashes are cut so that exactly one stands
    // before the path.
    std::string base = vel::Settings::Get().reverseGeocodeBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/maps/api/geocode/xml?latlng=" + FloatText(latitude) + "," +
           FloatText(longitude) + "&sensor=true";
}

std::optional<std::string> GetCountryPlayer::CountryFromGeocodeReply(const std::string& xml) {
    vel::XmlDocument doc;
    if (!doc.Parse(xml)) {
        vel::log::Info("Online", "country lookup: unreadable reply ({})", doc.error());
        return std::nullopt;
    }
    if (doc.FirstElement("status").text() != "OK") return std::nullopt;
    // Only the first result is searched, and the first component of type "country" decides the
    // outcome.
    for (const vel::XmlElement& component : doc.FirstElement("result").children()) {
        if (component.name() != "address_component") continue;
        // The code must come from the country component itself, never from an earlier
        // component's short name.
        std::optional<std::string> code;
        // Name and type are both collected before deciding, since the fields may come in either
        // order. A region with short name "BE" but no "country" type is passed over.
        bool isCountry = false;
        for (const vel::XmlElement& field : component.children()) {
            if (field.name() == "short_name") {
                code = field.text();
            } else if (field.name() == "type" && field.text() == "country") {
                isCountry = true;
            }
        }
        if (!isCountry) continue;
        if (!code) return std::nullopt;
        if (auto valid = ValidCountryCode(*code)) return valid;
        // The text comes from the reply, so the log line takes at most 16 characters of it.
        vel::log::Info("Online", "country lookup: \"{}\" is not a country code; ignored",
                       code->substr(0, 16));
        return std::nullopt;
    }
    return std::nullopt;
}

vel::Routine GetCountryPlayer::LocationRoutine() {
    using Status = vel::LocationService::Status;
    vel::LocationService& location = vel::LocationService::Get();
    location.Start();
    // Twenty waits of one second: a service still initializing after about 20 seconds is given up
    // like a failed one.
    int waitsLeft = 20;
    while (location.status() == Status::Initializing && waitsLeft > 0) {
        co_await vel::WaitSeconds(1.0f);
        --waitsLeft;
    }
    if (location.status() == Status::Initializing || location.status() == Status::Failed) {
        location.Stop();
        co_return;
    }
    // The position is copied out before Stop, so the service need not run during the web request.
    const float latitude = location.latitude();
    const float longitude = location.longitude();
    location.Stop();

    const std::string url = GeocodeUrl(latitude, longitude);
    vel::log::Debug("Online", "country lookup: {}", url);
    vel::HttpRequest request = vel::HttpRequest::Get(url);
    co_await vel::WaitRequest(request);
    // On a failed request nothing is saved and the code stored by Start stays.
    if (request.hasError()) co_return;
    if (const auto code = CountryFromGeocodeReply(request.text())) {
        SaveLoadData::SaveData(nameVarCodeCountry, *code, true);
    }
}

}  // namespace vel
