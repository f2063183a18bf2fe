// Operator settings: web addresses, the game title, service addresses.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

// Built-in defaults, then a TOML file, then the command line. Every field has the
// same name as its TOML key.
struct Settings {
    std::string gameName = "Velmora Dash";
    // Base address of the leaderboard server; the endpoint paths are appended to it.
    // Empty means offline: no score posts and no rival lists.
    std::string serverBase;
    // Base of the remote configuration node (ADS.json lives under it).
    std::string configBase;
    // Base address of the second house-ad network (the same protocol as the leaderboard
    // server's house ads); empty means that network never fills.
    std::string secondAdsBase;
    // Real-time race service "host:port"; empty means no online race.
    std::string raceAddress;
    std::string linkStoreGame = "https://velmora.example/store";
    std::string linkIconGame = "https://velmora.example/icon.png";
    std::string linkChange = "https://velmora.example/";
    std::string linkShortFB = "https://velmora.example/share";
    std::string linkPrivacy = "https://velmora.example/privacy";
    std::string reverseGeocodeBase = "https://maps.googleapis.com";

    // Reads `file` over the current values. A missing file is fine; a broken one is
    // logged and leaves the values as they were. Returns false only for a broken file.
    bool LoadFile(const std::filesystem::path& file);
    // Reads TOML `text` over the current values; `source` names it in log lines. A text
    // that is not TOML is logged and changes nothing. Returns false for such a text.
    bool LoadText(std::string_view text, const std::string& source);

    static Settings& Get();
    static void Reset();
};

// Where the game's content lives: VELMORA_DATA_DIR, else the data folder of the source
// tree this binary was built from, else ./data.
[[nodiscard]] std::filesystem::path DataDir();

}  // namespace vel
