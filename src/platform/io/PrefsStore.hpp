// The key-value preference store: texts and integers, kept in one JSON file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace vel {

// Every flush replaces prefs.json atomically (temporary file, fsync, rename), so a
// crash at any moment leaves either the old or the new store. A file that cannot be
// read is kept aside as prefs.json.corrupt-<timestamp> and the game starts empty.
class PrefsStore {
public:
    using Value = std::variant<int, std::string>;

    // Opens (and creates when missing) the store in `dir`. Returns false only when the
    // folder cannot be created; the store then lives in memory for this process.
    static bool Open(const std::filesystem::path& dir);
    // Forgets the in-memory state and the folder (tests).
    static void Close();
    [[nodiscard]] static std::filesystem::path FilePath();

    [[nodiscard]] static bool HasKey(const std::string& key);
    [[nodiscard]] static std::string GetString(const std::string& key, const std::string& def = {});
    [[nodiscard]] static int GetInt(const std::string& key, int def = 0);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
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
