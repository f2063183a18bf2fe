// Modules: loading and saving the game-wide state, and the shared helpers.
#include "game/state/Modules.hpp"

#include "game/state/FlashGuard.hpp"
#include "game/state/SoundCaptions.hpp"
#include "game/state/StateHooks.hpp"

#include "game/state/AdHooks.hpp"

#include "game/state/ItemAddHero.hpp"
#include "game/state/KeyBindings.hpp"
#include "game/state/SaveLoadData.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Layers.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/io/Settings.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vel {

namespace {

constexpr const char* kArea = "Modules";

// The language table through its hooks; without one, no code is known.
int LanguageIndex(const std::string& code) {
    return StateHooks::languageIndex ? StateHooks::languageIndex(code) : -1;
}
bool LanguageSupported(int index) {
    return StateHooks::languageSupported && StateHooks::languageSupported(index);
}
std::string DeviceLanguageCode() {
    return StateHooks::deviceLanguageCode ? StateHooks::deviceLanguageCode() : std::string();
}

// Stored texts are always enciphered by the game.
std::string Load(const std::string& key, const std::string& def) {
    // An absent value and a stored empty text look the same here: both give `def`.
    std::string v = SaveLoadData::LoadData(key, true);
    return v.empty() ? def : v;
}

// Largest count a store holds: the largest float below 2^31 (counts pass through single
// precision on their way to the store).
constexpr int kMaxCount = 2147483520;

// A stored number within [lo, hi]; the key's default when the stored text is no number.
int LoadInt(const std::string& key, int def, int lo, int hi) {
    const std::string text = SaveLoadData::LoadData(key, true);
    // An absent value is normal on a first start, so the default is returned without a warning.
    if (text.empty()) return def;
    const int v = Modules::ParseStoredInt(text, def, lo, hi);
    // Turning the result back into text catches every text that was not used exactly as stored.
    // "9" read within 0..1 becomes 1 and warns; "007" becomes 7 and warns too, though the number
    // is accepted.
    if (std::to_string(v) != text) {
        vel::log::Warn(kArea, "stored {} \"{}\" is not a number in {}..{}; read as {}", key,
                       text.substr(0, 24), lo, hi, v);
    }
    return v;
}

// Every key the game keeps; the enciphered ones also have their check copy (+ "mh").
constexpr std::string_view kEncipheredKeys[] = {"SaveScore",
                                                "SaveCoin",
                                                "SaveKey",
                                                "SaveSkis",
                                                "SaveHeadStart",
                                                "SaveScoreBooster",
                                                "SaveBodyHero",
                                                "SaveSkisHero",
                                                "SaveLevelRocket",
                                                "SaveLevelPower",
                                                "SaveLevelMagnet",
                                                "SaveLevelXPoint",
                                                "SaveLevelCable",
                                                "SaveLevelSkis",
                                                "SaveHeroUnlock",
                                                "SaveSkisUnlock",
                                                "SaveBonusFacebook",
                                                "SaveCheckLanguage",
                                                "SaveSetLanguage",
                                                "SaveSetVolumeBG",
                                                "SaveSetVolumeAT",
                                                "SaveReducedEffect",
                                                "SaveSkyEffect",
                                                "SaveSensitivity",
                                                "SaveCountryEnemy",
                                                "SaveCurvedWorld",
                                                "SaveRateGame",
                                                "SaveCheckInviteFB",
                                                "SaveIndexTypeTerrain",
                                                "SaveIndexRunTerrain",
                                                "SavePointRunTerrain",
                                                "SavePointHeroTerrain",
                                                "SaveCodeRunTerrain",
                                                "SaveGameGuide",
                                                "SaveOldDay",
                                                "SaveDataMissions",
                                                "SaveDataMissionsOld",
                                                "SaveDataChallenge",
                                                "SaveDataChallengeOld",
                                                "NetworkNamePlay",
                                                "NetworkNameRoom",
                                                "SaveBonusWinFirst",
                                                "CodeCountry",
                                                "SaveRelaxedPace",
                                                "SaveRelaxedNotice",
                                                "SaveKeyBindings"};
// Keys matched exactly by IsStoredKey, with no check copy accepted for them.
constexpr std::string_view kPlainKeys[] = {"SaveVersionCode", "SaveTotalUseGame", "savegame",
                                           "CheckFirstOutGame", "coinPlayer"};
// A time stamp key is one of these prefixes followed by one of the parts below, for example
// "GetKeyHour". The parts must match the endings SaveNewDateTime and LoadOldDateTime add.
constexpr std::string_view kStampPrefixes[] = {"GetSkis", "GetKey"};
constexpr std::string_view kStampParts[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
// Counterpart of Load and LoadInt: both sides pass the same enciphering flag, and a key written
// one way must be read the same way.
void Save(const std::string& key, const std::string& value) {
    SaveLoadData::SaveData(key, value, true);
}

// Always gives at least one piece: "001;002" gives two, "" gives one empty piece, and a trailing
// separator adds an empty piece at the end.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Inverse of Split as long as no part contains the separator itself.
std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Piece `i` of a split text, or "" when the text has fewer pieces.
const std::string& Piece(const std::vector<std::string>& parts, size_t i) {
    // The fallback is static so that the returned reference stays valid. A reference to a real
    // piece lives only as long as `parts` does.
    static const std::string empty;
    return i < parts.size() ? parts[i] : empty;
}

std::string RemoveSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Round half to even, as the game's float rounding does everywhere.
int RoundToInt(float v) {
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value must fit an int, since
    // converting a larger one is undefined.
    return static_cast<int>(std::nearbyint(v));
}

// Day first, without padding: 5 March 2024 is "5;3;2024". LoadDataSave reads the pieces in this
// order.
std::string DateText(const vel::DateTime& d) {
    return std::to_string(d.day) + ";" + std::to_string(d.month) + ";" + std::to_string(d.year);
}

// The branch is chosen at compile time from the field's type, so one macro can run over the whole
// field list; a type without a branch writes nothing.
template <class T>
void DumpOne(vel::Json& out, const char* name, const T& v) {
    if constexpr (std::is_enum_v<T>) {
        out[name] = static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> ||
                         std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, StringList> || std::is_same_v<T, FloatList>) {
        out[name] = v;
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        out[name] = vel::Json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<T, glm::vec4>) {
        out[name] = vel::Json::array({v.x, v.y, v.z, v.w});
    }
    // Scene references, assets and catalogs are not state a dump can show.
}

// A missing name or a value of the wrong JSON kind leaves the field as it was, so a partial object
// changes only what it names.
template <class T>
void SetOne(const vel::Json& in, const char* name, T& v) {
    auto it = in.find(name);
    if (it == in.end()) return;
    if constexpr (std::is_enum_v<T>) {
        if (it->is_number_integer()) v = static_cast<T>(it->template get<int>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) v = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
        if (it->is_number()) v = it->template get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) v = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, StringList> || std::is_same_v<T, FloatList>) {
        if (it->is_array()) {
            try {
                // The list is converted into a temporary before the assignment, so a failed
                // conversion cannot leave `v` half filled.
                v = it->template get<T>();
            } catch (const vel::Json::exception&) {
                // A list of another kind: the field keeps its value.
            }
        }
    }
}

}  // namespace

// ---- defaults, settings, dump ----

std::string Modules::ServerLink(const std::string& path) {
    // Joins with one slash whether or not the base ends in one: "base" and "base/" with "a.php"
    // both give "base/a.php". An empty result is the sign that there is no server to ask.
    const std::string& base = vel::Settings::Get().serverBase;
    if (base.empty()) return {};  // offline: no web requests
    return base.back() == '/' ? base + path : base + "/" + path;
}
std::string Modules::SettingLinkIconGame() {
    return vel::Settings::Get().linkIconGame;
}
std::string Modules::SettingLinkChange() {
    return vel::Settings::Get().linkChange;
}
std::string Modules::SettingLinkShortFB() {
    return vel::Settings::Get().linkShortFB;
}

void Modules::ResetToDefaults() {
// Expands to one assignment per entry of the field list, so a field added to that list is reset,
// dumped and offered to SetFields without further code here.
#define VELMORA_MODULES_RESET(type, name, def) name = static_cast<type>(def);
    VELMORA_MODULES_FIELDS(VELMORA_MODULES_RESET)
#undef VELMORA_MODULES_RESET
    getPointRunTerrain = nullptr;
    SoundCaptions::Clear();
    FlashGuard::Reset();
    // These two read the volume and effect fields, so they must come after the fields have been
    // reset.
    ApplyMixer();
    ApplyEffectsLevel();
}

void Modules::ApplyEffectsLevel() {
    // High (0) draws every particle, Medium (1) about half, Low (2) a quarter.
    static constexpr float kDetail[] = {1.0f, 0.5f, 0.25f};
    // The clamp keeps the array index valid, because SetFields can put any number into
    // `reducedEffect`.
    vel::ParticleSystem::detail = kDetail[std::clamp(reducedEffect, 0, 2)];
    // Effects marked "offFromLevel" in their data leave out Medium or Low altogether
    // (the big bursts and the speed lines at Low).
    vel::ParticleSystem::level = std::clamp(reducedEffect, 0, 2);
}

void Modules::ApplyMixer() {
    // Only the value 1 is audible; any other value mutes the group. Call this again after changing
    // either volume field, since the audio groups do not watch them.
    vel::AudioSource::SetGroupMuted(vel::AudioSource::Group::music, volumeBackground != 1);
    vel::AudioSource::SetGroupMuted(vel::AudioSource::Group::effects, volumeAction != 1);
}

void Modules::ApplySettings() {
    // The server links come out empty together when no server base is set; the last three are
    // taken from the settings unchanged.
    linkPost = ServerLink("PostScoreCV.php");
    linkGet = ServerLink("GetScoreCV.php");
    linkGetCountry = ServerLink("GetScoreCountryCV.php");
    linkGetDataMultiplayer = ServerLink("GetDataMultiplayerCV.php");
    linkGetMissions = ServerLink("GetMissions.php");
    linkGetChallenge = ServerLink("GetChallenge.php");
    linkIconGame = SettingLinkIconGame();
    linkChange = SettingLinkChange();
    linkShortFB = SettingLinkShortFB();
}

vel::Json Modules::DumpFields() {
    vel::Json out = vel::Json::object();
// The field's own name becomes the JSON key, which is also the name SetFields looks for.
#define VELMORA_MODULES_DUMP(type, name, def) DumpOne<type>(out, #name, name);
    VELMORA_MODULES_FIELDS(VELMORA_MODULES_DUMP)
#undef VELMORA_MODULES_DUMP
    return out;
}

void Modules::SetFields(const vel::Json& values) {
    // Anything but an object is ignored. Only the fields change here: the sound groups and
    // particle levels follow after ApplyMixer and ApplyEffectsLevel are called.
    if (!values.is_object()) return;
#define VELMORA_MODULES_SET(type, name, def) SetOne<type>(values, #name, name);
    VELMORA_MODULES_FIELDS(VELMORA_MODULES_SET)
#undef VELMORA_MODULES_SET
}

// ---- number texts ----

std::string Modules::CountToText(int count) {
    // Counts pass through single precision before they are written; the largest float
    // below 2^31 keeps the text readable as a positive int.
    const float f = std::min(static_cast<float>(count), static_cast<float>(kMaxCount));
    // Single precision keeps 24 significant bits, so 16777217 is written as 16777216. Without the
    // cap, the largest int would round up to 2^31 and no longer fit when converted back.
    return std::to_string(static_cast<int>(std::nearbyint(f)));
}

// Writes thousandths as a whole number: 12.345 gives "12345" and -1.5 gives "-1500". The scaled
// value must fit an int, which limits points to roughly two million either way.
std::string Modules::PointToText(float point) {
    const int scaled = RoundToInt(point * 1000.0f);
    // The sign is flipped in 64 bits because the smallest int has no positive counterpart in 32.
    if (scaled < 0) return "-" + std::to_string(-static_cast<int64_t>(scaled));
    return std::to_string(scaled);
}

// Inverse of PointToText: "-1500" is read as 1500 thousandths with the sign set aside, then
// returned as -1.5.
float Modules::TextToPoint(const std::string& text) {
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    }
    // Thousandths; a text that is no number is the point 0, a huge one is clamped.
    const int thousandths = ParseStoredInt(digits, 0, 0, std::numeric_limits<int>::max());
    const float value = static_cast<float>(thousandths) / 1000.0f;
    return negative ? -value : value;
}

// Accepts an optional leading "-" and decimal digits only. Empty text, a lone "-", "+5" or " 5"
// give `def`, which is returned as it is, without clamping. A valid number is clamped: "-3" within
// 0..5 gives 0.
int Modules::ParseStoredInt(const std::string& text, int def, int lo, int hi) {
    assert(lo <= hi && "ParseStoredInt needs lo <= hi");
    const bool negative = !text.empty() && text.front() == '-';
    const size_t first = negative ? 1 : 0;
    if (text.size() == first) return def;
    // Past 10^12 the exact value no longer matters: it is clamped below anyway.
    constexpr int64_t kSaturate = 1000000000000LL;
    int64_t value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return def;
        // Stops growing once past the limit, so the value stays below 10^13 and cannot overflow 64
        // bits however long the text is. The loop still runs on, because a later character that is
        // no digit must make the whole text invalid.
        if (value < kSaturate) value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    // Clamped while still 64 bits wide; narrowing first could turn a huge number into a small or
    // negative one.
    return static_cast<int>(std::clamp<int64_t>(value, lo, hi));
}

// Tells whether a key belongs to the game: plain names exactly, the play-count key, enciphered
// names with or without their "mh" ending, and the time stamp keys.
bool Modules::IsStoredKey(std::string_view key) {
    for (std::string_view k : kPlainKeys)
        if (key == k) return true;
    if (key == countPlayGame) return true;
    std::string_view base = key;
    // "SaveCoinmh" is reduced to "SaveCoin". The size test keeps a bare "mh" from becoming an
    // empty name.
    if (base.size() > 2 && base.substr(base.size() - 2) == "mh") base.remove_suffix(2);
    for (std::string_view k : kEncipheredKeys)
        if (key == k || base == k) return true;
    for (std::string_view prefix : kStampPrefixes) {
        // The rest after the prefix must be exactly one part, so "GetKeyHour" matches while
        // "GetKey" alone does not.
        if (key.substr(0, prefix.size()) != prefix) continue;
        for (std::string_view part : kStampParts)
            if (key.substr(prefix.size()) == part) return true;
    }
    return false;
}

int Modules::IntParseFast(const std::string& value) {
    // Unsigned arithmetic: an over-long text wraps instead of being undefined.
    uint32_t result = 0;
    // Characters are not checked, so this suits texts known to be digits; elsewhere use
    // ParseStoredInt. Empty text gives 0.
    for (char c : value) {
        result = result * 10u + static_cast<uint32_t>(static_cast<int>(c) - '0');
    }
    return static_cast<int>(result);
}

// ---- load ----

void Modules::LoadSettingValues() {
    // Fills the fields only; the sound groups and particle levels are brought in line by the
    // caller. Each value is held within its own range, so a stored volume of 7 is read as 1.
    volumeBackground = LoadInt("SaveSetVolumeBG", 1, 0, 1);
    volumeAction = LoadInt("SaveSetVolumeAT", 1, 0, 1);
    reducedEffect = LoadInt("SaveReducedEffect", 0, 0, 2);
    valueSensitivity = LoadInt("SaveSensitivity", 60, 0, 100);
    countryEnemy = LoadInt("SaveCountryEnemy", 1, 0, 1);
    curvedWorld = LoadInt("SaveCurvedWorld", 1, 0, 1);
    relaxedPace = LoadInt("SaveRelaxedPace", 0, 0, 1);
    noticeRelaxed = LoadInt("SaveRelaxedNotice", 0, 0, 1);
    // Apply also sets the keys in the input layer and returns what it really used, so after a bad
    // stored text this field holds the defaults and not the bad text.
    keyBindings = KeyBindings::Apply(Load("SaveKeyBindings", ""));
    clickRate = LoadInt("SaveRateGame", 0, 0, 1);
    coinMaxInvite = LoadInt("SaveCheckInviteFB", 5000, 0, 5000);
}

// Fills the game-wide state from the store. The order matters: the device key precedes every
// enciphered read, the language is settled before the default name is fetched, and the format
// check precedes the track position.
void Modules::LoadDataSave() {
    // 1. Each device enciphers with its own key.
    SaveLoadData::khoaBiMat = vel::Device::DeviceId().substr(0, 5);
    // The language table has to be ready before step 8 looks up codes in it.
    if (StateHooks::loadLanguages) StateHooks::loadLanguages();

    // 2-3. Wallet. Every count is read within what the game can hold: a hand-made store
    // must not give negative or wrapped-round coins.
    totalScore = static_cast<float>(LoadInt("SaveScore", RoundToInt(totalScore), 0, kMaxCount));
    // A missing key gives the starting amount, here none; boards start at 5 and head starts at 3.
    // The limits also cover what a player may carry of each item.
    totalCoin = LoadInt("SaveCoin", 0, 0, kMaxCount);
    totalKey = LoadInt("SaveKey", 0, 0, kMaxCount);
    totalSkis = LoadInt("SaveSkis", 5, 0, maxHoverboard);
    totalHeadStart = LoadInt("SaveHeadStart", 3, 0, maxHeadstart);
    totalScoreBooster = LoadInt("SaveScoreBooster", 0, 0, maxScorebooster);

    // 4-7. Selection, upgrades, unlocks.
    codeHeroUse = Load("SaveBodyHero", "001");
    codeSkisUse = Load("SaveSkisHero", "001");
    levelUpgradeRocket = LoadInt("SaveLevelRocket", 0, 0, maxLevelItem);
    levelUpgradePower = LoadInt("SaveLevelPower", 0, 0, maxLevelItem);
    levelUpgradeMagnet = LoadInt("SaveLevelMagnet", 0, 0, maxLevelItem);
    levelUpgradeXPoint = LoadInt("SaveLevelXPoint", 0, 0, maxLevelItem);
    levelUpgradeCable = LoadInt("SaveLevelCable", 0, 0, maxLevelItem);
    levelUpgradeSkis = LoadInt("SaveLevelSkis", 0, 0, maxLevelItem);
    // Without a stored list the player owns just "001"; a stored "001;004" becomes two entries.
    // SaveListHeroUnlock writes the same form.
    listHeroUnlock = Split(Load("SaveHeroUnlock", "001"), ';');
    listSkisUnlock = Split(Load("SaveSkisUnlock", "001"), ';');
    bonusFacebook = Load("SaveBonusFacebook", "No");

    // 8. Language: from the device once, then the stored choice.
    autoCheckLang = LoadInt("SaveCheckLanguage", 1, 0, 1);
    bool chosen = false;
    // 1 means the device language has not been adopted yet. If the device's language is unknown or
    // unsupported the flag stays 1, and the next load asks again.
    if (autoCheckLang == 1) {
        const int index = LanguageIndex(DeviceLanguageCode());
        if (index >= 0 && LanguageSupported(index)) {
            indexLanguage = index;
            // Cleared and saved at once, so that later loads follow the player's stored choice and
            // not the device.
            autoCheckLang = 0;
            SaveCheckLanguage();
            // The settings record is rewritten below: read the player's stored settings
            // first so this does not put music, sound and effects back to defaults.
            LoadSettingValues();
            // Writes the language code along with the other settings, which is what the next load
            // reads as the stored choice.
            SaveSettingValue();
            chosen = true;
        }
    }
    if (!chosen) {
        // An unknown stored code falls back to index 0. If the resulting index is not supported,
        // `indexLanguage` keeps the value it had.
        int index = LanguageIndex(Load("SaveSetLanguage", "EN"));
        if (index < 0) index = 0;
        if (LanguageSupported(index)) indexLanguage = index;
    }
    if (indexLanguage < 0) indexLanguage = 0;
    // "Null" marks a name not set yet. The replacement is a translated text, so this has to wait
    // until the language is known.
    if (fbName == "Null" && StateHooks::text) fbName = StateHooks::text("topNoName");

    // 9. Settings.
    LoadSettingValues();
    // Both use the values just loaded; before this point the stored volumes and effect level have
    // no audible or visible result.
    ApplyMixer();
    ApplyEffectsLevel();

    // 10. A new save format forgets where the last run ended (but not the hero point).
    if (vel::PrefsStore::GetInt("SaveVersionCode", 0) != versionCode) {
        // Done before step 11 reads these keys, so after a version change the terrain type, index
        // and point come back as 0 and the segment codes as empty. Storing the new version first
        // makes this happen once per version.
        vel::PrefsStore::SetInt("SaveVersionCode", versionCode);
        SaveLoadData::DeleteVar("SaveIndexTypeTerrain");
        SaveLoadData::DeleteVar("SaveIndexRunTerrain");
        SaveLoadData::DeleteVar("SavePointRunTerrain");
        SaveLoadData::DeleteVar("SaveCodeRunTerrain");
    }

    // 11-12. Track position and guide.
    indexTypeTerrain = LoadInt("SaveIndexTypeTerrain", 0, 0, std::numeric_limits<int>::max());
    indexRunTerrain = LoadInt("SaveIndexRunTerrain", 0, 0, std::numeric_limits<int>::max());
    // Stored as thousandths: "2500" becomes 2.5.
    pointRunTerrain = TextToPoint(Load("SavePointRunTerrain", "0"));
    pointHeroTerrain = TextToPoint(Load("SavePointHeroTerrain", "0"));
    listCodeTerrain = Load("SaveCodeRunTerrain", "");
    gameGuide = Load("SaveGameGuide", "YES");

    // 13. A new calendar day (also one before the stored day) brings a new mission and
    // challenge and renews the invitation cap.
    const std::vector<std::string> oldDay = Split(Load("SaveOldDay", "1;1;2000"), ';');
    const vel::DateTime now = vel::Device::Now();
    // Day, month and year must all match. A stored text with missing pieces gives 0 for them,
    // which no real date has, so it counts as a new day.
    if (IntParseFast(Piece(oldDay, 0)) == now.day && IntParseFast(Piece(oldDay, 1)) == now.month &&
        IntParseFast(Piece(oldDay, 2)) == now.year) {
        newMissions = false;
        newChallenge = false;
    } else {
        newMissions = true;
        newChallenge = true;
        Save("SaveOldDay", DateText(now));
        // Replaces the value LoadSettingValues has just read, so the renewal must stay after step
        // 9.
        coinMaxInvite = 5000;
        SaveCheckInviteFB();
    }

    // 14. Missions and challenges.
    dataMissionsUse = Load("SaveDataMissions", "");
    dataChallengeUse = Load("SaveDataChallenge", "");
    dataMissionsOld = Load("SaveDataMissionsOld", "");
    dataChallengeOld = Load("SaveDataChallengeOld", "");

    // 15. Online names; generated ones are saved only when used.
    namePlayOnline = RemoveSpaces(Load("NetworkNamePlay", ""));
    // A stored name made only of spaces is empty by now and gets a generated one as well, such as
    // "Play42".
    if (namePlayOnline.empty())
        namePlayOnline = "Play" + std::to_string(vel::Random::Range(0, 1000));
    nameRoomOnline = RemoveSpaces(Load("NetworkNameRoom", ""));
    if (nameRoomOnline.empty())
        nameRoomOnline = "Room" + std::to_string(vel::Random::Range(0, 1000));

    // 16. First-game bonus and race counters.
    const std::vector<std::string> bonus = Split(Load("SaveBonusWinFirst", "0;0;0"), ';');
    // Same order as SaveBonusWinFirst writes: "1;3;12" means first bonus taken, 3 for `bonusWin`
    // and 12 for `totalWin`. A missing or broken piece reads as 0 without affecting the others.
    bonusFirst = ParseStoredInt(Piece(bonus, 0), 0, 0, 1);
    bonusWin = ParseStoredInt(Piece(bonus, 1), 0, 0, kMaxCount);
    totalWin = ParseStoredInt(Piece(bonus, 2), 0, 0, kMaxCount);
}

// ---- save family ----

void Modules::SaveScore() {
    // The score is kept as a whole number, so a fraction is lost on the next load: 1234.6 comes
    // back as 1235.
    Save("SaveScore", std::to_string(RoundToInt(totalScore)));
}
void Modules::SaveCoin() {
    // The text never exceeds the largest count LoadInt accepts for this key, so a full wallet is
    // read back unchanged.
    Save("SaveCoin", CountToText(totalCoin));
}
void Modules::SaveKey() {
    Save("SaveKey", CountToText(totalKey));
}
void Modules::SaveSkis() {
    Save("SaveSkis", CountToText(totalSkis));
}
void Modules::SaveHeadStart() {
    Save("SaveHeadStart", CountToText(totalHeadStart));
}
void Modules::SaveScoreBooster() {
    Save("SaveScoreBooster", CountToText(totalScoreBooster));
}
void Modules::SaveBodyHero() {
    Save("SaveBodyHero", codeHeroUse);
}
void Modules::SaveSkisHero() {
    Save("SaveSkisHero", codeSkisUse);
}
void Modules::SaveLevelRocket() {
    Save("SaveLevelRocket", std::to_string(levelUpgradeRocket));
}
void Modules::SaveLevelPower() {
    Save("SaveLevelPower", std::to_string(levelUpgradePower));
}
void Modules::SaveLevelMagnet() {
    Save("SaveLevelMagnet", std::to_string(levelUpgradeMagnet));
}
void Modules::SaveLevelXPoint() {
    Save("SaveLevelXPoint", std::to_string(levelUpgradeXPoint));
}
void Modules::SaveLevelCable() {
    Save("SaveLevelCable", std::to_string(levelUpgradeCable));
}
void Modules::SaveLevelSkis() {
    Save("SaveLevelSkis", std::to_string(levelUpgradeSkis));
}
void Modules::SaveListHeroUnlock() {
    // Codes are joined with the separator LoadDataSave splits on, so a code must not contain ";".
    Save("SaveHeroUnlock", Join(listHeroUnlock, ";"));
}
void Modules::SaveListSkisUnlock() {
    Save("SaveSkisUnlock", Join(listSkisUnlock, ";"));
}
void Modules::SaveGameGuide() {
    Save("SaveGameGuide", gameGuide);
}
void Modules::SaveDataMissions() {
    Save("SaveDataMissions", dataMissionsUse);
}
void Modules::SaveDataChallenge() {
    Save("SaveDataChallenge", dataChallengeUse);
}
void Modules::SaveDataMissionsOld() {
    Save("SaveDataMissionsOld", dataMissionsOld);
}
void Modules::SaveDataChallengeOld() {
    Save("SaveDataChallengeOld", dataChallengeOld);
}
void Modules::SaveRateGame() {
    Save("SaveRateGame", std::to_string(clickRate));
}
void Modules::SaveCheckLanguage() {
    Save("SaveCheckLanguage", std::to_string(autoCheckLang));
}
void Modules::SaveCheckInviteFB() {
    Save("SaveCheckInviteFB", std::to_string(coinMaxInvite));
}
void Modules::SaveBonusFacebook() {
    Save("SaveBonusFacebook", bonusFacebook);
}
void Modules::SaveBonusWinFirst() {
    // Three values share one key, so saving any of them rewrites all three; they must be loaded
    // before the first save.
    Save("SaveBonusWinFirst", std::to_string(bonusFirst) + ";" + std::to_string(bonusWin) + ";" +
                                  std::to_string(totalWin));
}
void Modules::SaveNetworkNamePlay() {
    Save("NetworkNamePlay", namePlayOnline);
}
void Modules::SaveNetworkNameRoom() {
    Save("NetworkNameRoom", nameRoomOnline);
}
void Modules::SaveIndexTypeTerrain() {
    Save("SaveIndexTypeTerrain", std::to_string(indexTypeTerrain));
}
void Modules::SaveIndexRunTerrain() {
    Save("SaveIndexRunTerrain", std::to_string(indexRunTerrain));
}
void Modules::SavePointRunTerrain() {
    // Goes through PointToText, so the position survives to a thousandth.
    Save("SavePointRunTerrain", PointToText(pointRunTerrain));
}
void Modules::SavePointHeroTerrain() {
    Save("SavePointHeroTerrain", PointToText(pointHeroTerrain));
}
void Modules::SaveCodeRunTerrain() {
    Save("SaveCodeRunTerrain", listCodeTerrain);
}

void Modules::SaveSettingValue() {
    // The language is stored as its code and not its index, so the choice does not depend on the
    // order of the language table.
    Save("SaveSetLanguage",
         StateHooks::languageCode ? StateHooks::languageCode(indexLanguage) : "EN");
    Save("SaveSetVolumeBG", std::to_string(volumeBackground));
    Save("SaveSetVolumeAT", std::to_string(volumeAction));
    Save("SaveReducedEffect", std::to_string(reducedEffect));
    Save("SaveSkyEffect", std::to_string(skyEffect));
    Save("SaveSensitivity", std::to_string(valueSensitivity));
    Save("SaveCountryEnemy", std::to_string(countryEnemy));
    Save("SaveCurvedWorld", std::to_string(curvedWorld));
    Save("SaveRelaxedPace", std::to_string(relaxedPace));
}

void Modules::SaveRelaxedNotice() {
    Save("SaveRelaxedNotice", std::to_string(noticeRelaxed));
}

void Modules::SaveKeyBindings() {
    // Takes the keys from the input layer first, so a change made through KeyBindings reaches both
    // the field and the store with this one call.
    keyBindings = KeyBindings::Text();
    Save("SaveKeyBindings", keyBindings);
}

void Modules::UpdateIndexRunTerrain() {
    if (!getPointRunTerrain) return;  // no track in this scene
    const RunTerrainPoint p = getPointRunTerrain();
    // A negative index means there is no position to record; the one stored earlier stays. The
    // test uses the rounded value, so -0.4 counts as 0 and is accepted.
    if (RoundToInt(p.indexRun) < 0) return;
    indexTypeTerrain = RoundToInt(p.indexType);
    indexRunTerrain = RoundToInt(p.indexRun);
    pointRunTerrain = p.pointRun;
    pointHeroTerrain = p.pointHero;
    listCodeTerrain = p.listCodeTerrain;
    // The five values describe one place on the track and are saved together, so that the next
    // load does not mix two runs.
    SaveIndexTypeTerrain();
    SaveIndexRunTerrain();
    SavePointRunTerrain();
    SavePointHeroTerrain();
    SaveCodeRunTerrain();
}

// ---- dates ----

void Modules::SaveNewDateTime(const std::string& firstSave) {
    // The clock is read once, so all six parts belong to the same moment; separate reads could mix
    // two minutes or two days.
    const vel::DateTime now = vel::Device::Now();
    // Written as plain numbers under composed names: the prefix "GetKey" gives "GetKeyYear" and so
    // on. LoadOldDateTime must be given the same prefix.
    vel::PrefsStore::SetInt(firstSave + "Year", now.year);
    vel::PrefsStore::SetInt(firstSave + "Month", now.month);
    vel::PrefsStore::SetInt(firstSave + "Day", now.day);
    vel::PrefsStore::SetInt(firstSave + "Hour", now.hour);
    vel::PrefsStore::SetInt(firstSave + "Minute", now.minute);
    vel::PrefsStore::SetInt(firstSave + "Second", now.second);
    vel::PrefsStore::Save();
}

vel::DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
    // Parts not stored yet take the current time, so with no stamp at all the result is now and no
    // time seems to have passed.
    const vel::DateTime now = vel::Device::Now();
    vel::DateTime d;
    d.year = vel::PrefsStore::GetInt(firstSave + "Year", now.year);
    d.month = vel::PrefsStore::GetInt(firstSave + "Month", now.month);
    d.day = vel::PrefsStore::GetInt(firstSave + "Day", now.day);
    d.hour = vel::PrefsStore::GetInt(firstSave + "Hour", now.hour);
    d.minute = vel::PrefsStore::GetInt(firstSave + "Minute", now.minute);
    d.second = vel::PrefsStore::GetInt(firstSave + "Second", now.second);
    return d;
}

// ---- counters and rewards ----

bool Modules::HandleReborn() {
    // 2^31 and more keys cannot be owned.
    if (timeSaveMe < 0 || timeSaveMe > 30) return false;
    // The price doubles with each revival of a run: 1 key at first, then 2, 4, 8. The range check
    // above keeps the shift within a positive int.
    const int cost = 1 << timeSaveMe;
    // Too few keys: nothing is taken and the run is not revived.
    if (totalKey < cost) return false;
    totalKey -= cost;
    // The payment is stored before the revival starts, so leaving the game during it does not give
    // the keys back.
    SaveKey();
    RebornInstance();
    return true;
}

void Modules::RewardKeysSkis() {
    // Any text other than the two tested here gives nothing and saves nothing.
    if (itemBonusViewAds == "Skis") {
        totalSkis +=
            vel::Random::Range(RoundToInt(numberSkisBonus.x), RoundToInt(numberSkisBonus.y));
        // Boards beyond the limit are dropped here, since the next load would cut them off anyway.
        totalSkis = std::min(totalSkis, maxHoverboard);
        SaveSkis();
    } else if (itemBonusViewAds == "Key") {
        totalKey += vel::Random::Range(RoundToInt(numberKeyBonus.x), RoundToInt(numberKeyBonus.y));
        SaveKey();
    }
}

void Modules::ShowBonusFirst() {
    // Each call pays the coins again, while the reward board is added only if it is not owned yet.
    totalCoin += 5000;
    SaveCoin();
    if (std::find(listSkisUnlock.begin(), listSkisUnlock.end(), codeSkisReward) ==
        listSkisUnlock.end()) {
        listSkisUnlock.push_back(codeSkisReward);
        SaveListSkisUnlock();
    }
    // Recorded in the store before the box is shown, so the bonus counts as given even in a scene
    // without the box.
    bonusFirst = 1;
    SaveBonusWinFirst();
    if (bonusFirstBox) {
        bonusFirstBox->SetActive(true);
        if (auto* animator = bonusFirstBox->GetComponent<vel::Animator>()) {
            animator->SetTrigger("TriOpen");
        }
    }
}

bool Modules::CheckReceivedFB() {
    // There is no separate flag for the reward: owning the reward character is the record of
    // having received it.
    return std::find(listHeroUnlock.begin(), listHeroUnlock.end(), codeHeroReward) !=
           listHeroUnlock.end();
}

// ---- power-up durations ----

glm::vec2 Modules::GetTimeItemUse(TypeItems codeItem) {
    // The board's values are the starting point, so every kind without a case of its own gets the
    // board's duration.
    glm::vec2 base = timeUseSkis;
    int level = levelUpgradeSkis;
    switch (codeItem) {
        case TypeItems::sneaker:
            base = timeUsePower;
            level = levelUpgradePower;
            break;
        case TypeItems::magnet:
            base = timeUseMagnet;
            level = levelUpgradeMagnet;
            break;
        case TypeItems::jetpack:
            base = timeUseRocket;
            level = levelUpgradeRocket;
            break;
        case TypeItems::xpoint:
            base = timeUseXPoint;
            level = levelUpgradeXPoint;
            break;
        case TypeItems::hoverbike:
            base = timeUseCable;
            level = levelUpgradeCable;
            break;
        default:
            break;
    }
    // Both components grow by the same amount, so their difference stays the same at every level.
    // With 2 seconds per level, level 3 turns {10, 12} into {16, 18}.
    const float add = static_cast<float>(level) * timeAddPerLevel;
    return {base.x + add, base.y + add};
}

int Modules::SecondsToTimePerFrame(float seconds) {
    const float step = vel::Time::fixedDeltaTime();
    assert(step > 0.0f && "the physics step must be positive");
    // Single-precision division: 1 s at 0.02 s is exactly 50 steps.
    const float steps = seconds / step;
    // Rounds up, so an effect never ends early: 0.05 s at a step of 0.02 s is 2.5 steps and
    // becomes 3.
    return static_cast<int>(std::ceil(steps));
}

// ---- sound ----

void Modules::PlayAudioClipFree(const vel::AudioClipPtr& audio, bool typeCoin) {
    // Leaves before the coin state is touched, so coins collected with effects off do not raise
    // the pitch.
    if (!audio || volumeAction < 1) return;
    const float now = vel::Time::time();
    if (typeCoin) {
        if (now - oldTimePlayCoin < 0.1f) return;  // coins this close are heard once
        // A coin within half a second of the previous one raises the pitch by one step up to the
        // maximum; a longer gap starts again at the minimum. Coins at 2.0, 2.3 and 2.9 s give
        // minimum, one step up, minimum. An `oldTime` of 0 means no coin has been heard yet.
        if (oldTime != 0.0f && now - oldTime < 0.5f) {
            oldTime = now;
            pitchCoin = std::min(pitchCoin + numChangePith, maxPitchCoin);
        } else {
            oldTime = now;
            pitchCoin = minPitchCoin;
        }
    }
    if (!audioSource || audioSource->empty()) return;
    vel::AudioSource* source = nullptr;
    for (vel::AudioSource* s : *audioSource) {
        // Takes the first idle source; empty slots in the pool are skipped.
        if (s && !s->isPlaying()) {
            source = s;
            break;
        }
    }
    if (!source) {
        // Every source busy: the oldest slot is cut off.
        source = audioSource->front();
        // The first slot can be empty too, in which case the sound is dropped.
        if (!source) return;
        source->Stop();
    }
    source->setClip(audio);
    if (typeCoin) {
        source->setPitch(pitchCoin);
        // Set only when a coin is really played, unlike `oldTime`, so a coin without a source does
        // not silence the next one.
        oldTimePlayCoin = now;
    } else {
        // The source may have played a coin before and would otherwise keep its raised pitch.
        source->setPitch(1.0f);
    }
    source->setVolume(audioCoin ? 0.3f : 1.0f);
    source->Play();
}

void Modules::PlayAudioClipLoop(const vel::AudioClipPtr& audio, vel::GameObject* tran) {
    if (!tran) return;
    // Reuses the object's own source, so a second call replaces the running loop instead of
    // playing two at once.
    auto* source = tran->GetComponent<vel::AudioSource>();
    if (!source) source = tran->AddComponent<vel::AudioSource>();
    source->setClip(audio);
    // Puts the loop under the music switch, so ApplyMixer mutes it together with the rest of the
    // music.
    source->setGroup(vel::AudioSource::Group::music);
    source->setVolume(static_cast<float>(volumeBackground));
    source->setLoop(true);
    source->Play();
}

// ---- scene-tree helpers ----

vel::GameObject* Modules::GetChildObject(const vel::GameObject* obj, const std::string& name) {
    return obj ? obj->FindChild(name) : nullptr;
}

vel::GameObject* Modules::SetModelUseItem(vel::GameObject* tran, const std::string& codeBody,
                                          vel::GameObject* itemAdd, const std::string& nameItem,
                                          bool autoScale) {
    // Every failure returns null and leaves the scene unchanged, so callers must test the result.
    if (!tran || !itemAdd) return nullptr;
    const auto* setup = itemAdd->GetComponent<ItemAddHero>();
    if (!setup) {
        vel::log::Warn(kArea, "power-up model {} has no ItemAddHero", itemAdd->name());
        return nullptr;
    }
    const SetupItemBody* record = setup->Find(codeBody);
    // No warning here: a model may have no record for a character, and then nothing is attached.
    if (!record) return nullptr;
    vel::GameObject* bone = tran->FindChild(record->nameBoneAdd);
    if (!bone) {
        vel::log::Warn(kArea, "hero {} has no bone {} for {}", tran->name(), record->nameBoneAdd,
                       itemAdd->name());
        return nullptr;
    }
    // Parented to the bone, so the model follows the character's animation. `itemAdd` itself is
    // only a template and is not changed.
    vel::GameObject* copy = vel::Instantiate(*itemAdd, &bone->transform());
    // This name is how RemoveModelUseItem and HideModelUseItem find the copy again, so it should
    // differ from the character's own bones and parts.
    copy->setName(nameItem);
    // The pose is relative to the bone, so it is set once the copy hangs under it.
    copy->transform().setLocalPosition(record->localPoint);
    copy->transform().setLocalEulerAngles(record->localAngle);
    // Multiplied per axis, so the model's own size counts: 2 with a record of 0.5 gives 1. Without
    // `autoScale` the copy keeps the template's scale.
    if (autoScale)
        copy->transform().setLocalScale(copy->transform().localScale() * record->localScale);
    return copy;
}

void Modules::RemoveModelUseItem(vel::GameObject* tran, const std::string& nameItem) {
    // One call removes one object; attaching twice under the same name needs two removals. A
    // missing object is not an error.
    if (vel::GameObject* child = GetChildObject(tran, nameItem)) vel::Destroy(child);
}

vel::GameObject* Modules::HideModelUseItem(vel::GameObject* tran, const std::string& nameItem) {
    vel::GameObject* child = GetChildObject(tran, nameItem);
    if (child) child->SetActive(false);
    // The hidden object is returned so that the caller can show it again without another search;
    // null means there was none.
    return child;
}

namespace {
void SetRenderersOf(vel::GameObject& obj, bool status) {
    for (vel::MeshRenderer* r : obj.GetComponents<vel::MeshRenderer>()) r->setEnabled(status);
}
// Walks the whole tree below `obj` without touching `obj` itself, which SetAllRenderer handles
// first.
void SetRenderersBelow(vel::GameObject& obj, const StringList& nameStop, bool status) {
    for (const auto& child : obj.children()) {
        // A listed name keeps its own renderer as it is; its children still follow.
        if (std::find(nameStop.begin(), nameStop.end(), child->name()) == nameStop.end()) {
            SetRenderersOf(*child, status);
        }
        SetRenderersBelow(*child, nameStop, status);
    }
}
}  // namespace

void Modules::SetAllRenderer(vel::GameObject* tran, const StringList& nameStop, bool status) {
    if (!tran) return;
    // The root is switched even if its name is in `nameStop`; the list applies only to the objects
    // below it.
    SetRenderersOf(*tran, status);
    SetRenderersBelow(*tran, nameStop, status);
}

namespace {
void SetLayerOf(vel::GameObject& obj, int layer, bool includeChildren) {
    obj.setLayer(layer);
    // Without children only the object itself changes; with them, the whole tree below gets the
    // same layer.
    if (!includeChildren) return;
    for (const auto& child : obj.children()) SetLayerOf(*child, layer, true);
}
}  // namespace

void Modules::SetLayer(vel::GameObject* parent, const std::string& layerName,
                       bool includeChildren) {
    if (!parent) return;
    // The name is resolved once, before any object changes, so an unknown name leaves the whole
    // tree on its old layers.
    const int layer = vel::Layers::NameToLayer(layerName);
    if (layer < 0) {
        vel::log::Warn(kArea, "unknown layer {} for {}", layerName, parent->name());
        return;
    }
    SetLayerOf(*parent, layer, includeChildren);
}

void Modules::ShowPanelEffectAddPoint(int pointAdd, const glm::vec3& location,
                                      vel::GameObject* parent, float timeDestroy) {
    if (!panelEffectAddPoint) return;
    // Uses the template's rotation with the given position. Without a parent the copy stands on
    // its own in the scene.
    vel::GameObject* copy = vel::Instantiate(*panelEffectAddPoint, location,
                                             panelEffectAddPoint->transform().rotation(),
                                             parent ? &parent->transform() : nullptr);
    // The label is optional: a template without it is still shown, only without the number. 25
    // points read "+25".
    if (vel::GameObject* label = copy->FindChild("TextXPoint")) {
        if (auto* text = label->GetComponent<vel::Text>())
            text->text = "+" + std::to_string(pointAdd);
    }
    // The copy removes itself after the given time, so callers keep no pointer to it.
    vel::Destroy(copy, timeDestroy);
}

// ---- run-state helpers; their scene side is the run's (StateHooks) ----

void Modules::ResetGame(bool /*checkShowMoreGame*/) {
    // Returns all per-run values to the start of a run. The run's coins are cleared here too, so
    // HandleGameOver has to bank them before this is called.
    statusGame = StatusGame::menu;
    startBonusRoad = false;
    speedGame = 0.78f;
    speedAddMoreUse = 1.0f;
    coinPlayer = 0;
    scorePlayer = 0.0f;
    xPointPlayer = 1;
    numberXpoint = 1;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    allowUseHoverbike = true;
    distanceEnemy = 1;
    // The revival count sets the price in HandleReborn, so the first revival of the new run costs
    // one key again.
    timeSaveMe = 0;
    totalMysteryBox = 0;
    pitchCoin = 0.95f;
    // 0 stands for "no coin yet", which makes the next coin start at the lowest pitch.
    oldTime = 0.0f;
    showScorePlay = false;
    runGameOverEffect = false;
    getPointFirst = false;

    ResetMissions();
    ResetChallenge();
    // Called after the fields are reset, so the scene side already sees a fresh run.
    if (StateHooks::resetRunScene) StateHooks::resetRunScene();
    // Cleared last, so the hook above can still see the value left by the previous run.
    startViewOnline = false;
}

void Modules::SetAllowHoverbike(bool valueSet) {
    // Repeated calls with the same value stop here, so the hook hears only real changes.
    if (allowUseHoverbike == valueSet) return;
    allowUseHoverbike = valueSet;
    // The sense is reversed: the hook is told whether to lock, not whether to allow.
    if (StateHooks::lockHeadStart) StateHooks::lockHeadStart(!valueSet);
}

void Modules::RebornGame() {
    // Continues the same run: active power-ups end, but coins, score and multiplier are left as
    // they are, unlike in ResetGame.
    statusGame = StatusGame::play;
    speedAddMoreUse = 1.0f;
    useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus =
        false;
    distanceEnemy = 2;
    // Doubles the price of the next revival in HandleReborn.
    timeSaveMe += 1;
    if (panelCrackGlass) panelCrackGlass->SetActive(false);
    runGameOverEffect = false;
    getPointFirst = false;
}

void Modules::RebornInstance() {
    // The hook takes the place of RebornGame and is not run in addition to it, so a hook has to
    // see to these state changes itself.
    if (StateHooks::rebornInstance)
        StateHooks::rebornInstance();
    else
        RebornGame();
}

void Modules::HandleGameOver() {
    CheckShowAds();
    // Reads the position from the track through its callback, so it has to happen while the track
    // is still in the scene.
    UpdateIndexRunTerrain();
    showScorePlay = true;
    // Banked and saved before a page is chosen, so the coins are kept even when the scene has no
    // page to show.
    totalCoin += coinPlayer;
    SaveCoin();
    // The achievements page is the default; a new best score or a mystery box replaces it below.
    vel::GameObject* next = containAchievement;
    // A relaxed run is not measured against the boards: it never becomes the best score
    // that the score post sends.
    if (scorePlayer > totalScore && !runRelaxed) {
        totalScore = scorePlayer;
        SaveScore();
        // A best score goes before mystery boxes: when both apply, the box page is not opened from
        // here. If the high-score page is missing, the default stays.
        if (containHighScore) next = containHighScore;
    } else if (totalMysteryBox >= 1 && containOpenBox) {
        // Names the page to follow once the boxes are opened, so the achievements are still
        // reached.
        nextPageOpenBox = "ShowAchievement";
        next = containOpenBox;
    }
    vel::log::Info("Run", "game over: {} coins, score {}", coinPlayer, scorePlayer);
    if (!next) {
        vel::log::Warn("Run", "no game-over page in this scene");
        return;
    }
    next->SetActive(true);
    if (containMainGame) containMainGame->SetActive(false);
    // The handler is reached by its name as text, so renaming it would not be caught when
    // compiling.
    next->SendMessage("CallStart");
}

void Modules::ShowMessageBonusRoad(int typeMessage) {
    // The hook takes no argument, so the type is stored first for the scene side to find.
    oldTypeMessage = typeMessage;
    if (StateHooks::showBonusRoadBanner) StateHooks::showBonusRoadBanner();
}

void Modules::ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus) {
    // Needs both a title and at least one coin; otherwise nothing is paid and the hook is told so.
    const bool paid = !textTitle.empty() && valueBonus >= 1;
    if (paid) {
        // The coins are the player's whether or not the scene shows the banner.
        totalCoin += valueBonus;
        SaveCoin();
    }
    if (StateHooks::showWinLoseBanner)
        StateHooks::showWinLoseBanner(typeMessage, textTitle, valueBonus, paid);
}

void Modules::CheckShowAds() {
    // Interstitial pacing: every (timeShowInterstitial - 1)-th break point shows one.
    if (runTimeShowInterstitial < timeShowInterstitial - 2) {
        // With `timeShowInterstitial` at 5, three calls only count up to 3, and the fourth shows
        // an ad and starts again from 0.
        ++runTimeShowInterstitial;
        return;
    }
    if (AdHooks::showInterstitial) AdHooks::showInterstitial();
    // The count starts over even when no ad hook is set, so the pacing is the same with and
    // without ads.
    runTimeShowInterstitial = 0;
}
void Modules::ClickShareFBOld() {}

}  // namespace vel
