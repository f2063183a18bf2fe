// The key-value preference store: texts and integers, kept in one JSON file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace vel {

// Every flush replaces prefs.json atomically (temporary file, fsync, rename), so a
// crash at any moment leaves either the old or the new store. A file that is not a JSON
// object is kept aside as prefs.json.corrupt-<timestamp> and the game starts empty.
//
// A store that is a JSON object keeps every entry it can use: an entry that is neither
// a text nor an integer is ignored (and logged), an integer outside 32 bits is clamped,
// never wrapped. The store's size is bounded: a text longer than kMaxValueBytes is
// refused, and keys the game does not use (see Open) share kMaxUnknownBytes; what lies
// beyond is dropped at load with a log line.
class PrefsStore {
  public:
    using Value = std::variant<int, std::string>;
    // Tells the keys the game reads and writes from everything else in the file.
    using KeyFilter = std::function<bool(std::string_view key)>;

    // Longest text one entry may hold; the game's own values are far shorter.
    static constexpr std::size_t kMaxValueBytes = std::size_t{16} * 1024;
    // Room (keys plus values) for entries whose key the filter does not know.
    static constexpr std::size_t kMaxUnknownBytes = std::size_t{64} * 1024;

    // What a load kept and left out.
    struct LoadReport {
        bool readable = true;  // false: not a JSON object, nothing was taken
        std::string why;       // why it was not readable
        int ignored = 0;       // entries of another type than text or integer
        int clamped = 0;       // integers outside 32 bits
        int dropped = 0;       // entries left out to bound the store
        std::size_t droppedBytes = 0;
    };

    // Opens (and creates when missing) the store in `dir`. Returns false only when the
    // folder cannot be created; the store then lives in memory for this process.
    // `isKnownKey` names the game's own keys, which are never dropped for room; without
    // it every key counts as the game's.
    static bool Open(const std::filesystem::path& dir, KeyFilter isKnownKey = {});
    // Replaces the entries in memory with those of `text`, read as Open reads its file
    // (the file itself is not touched). Nothing is taken from an unreadable text.
    static LoadReport ReadText(std::string_view text);
    // Forgets the in-memory state and the folder (tests).
    static void Close();
    [[nodiscard]] static std::filesystem::path FilePath();

    [[nodiscard]] static bool HasKey(const std::string& key);
    [[nodiscard]] static std::string GetString(const std::string& key, const std::string& def = {});
    [[nodiscard]] static int GetInt(const std::string& key, int def = 0);
    // False (logged, the old entry kept) when the text is too long or an unknown key
    // finds no room.
    static bool SetString(const std::string& key, const std::string& value);
    static bool SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk now. Returns false (and logs) when the write failed;
    // the previous file is then still whole.
    static bool Save();

    [[nodiscard]] static const std::map<std::string, Value>& Entries();
    // How many flushes reached the disk (benchmarks, tests).
    [[nodiscard]] static long FlushCount();
};

}  // namespace vel
