// The operator's pools of daily missions and letter challenges, and the record of a UTC day.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::leaderboard {

struct MissionEntry {
    std::string id;
    int item = 0;  // mission item kind, index into the game's mission catalogue
    int count = 0;
    int reward = 0;  // 0 coins, 1 keys, 2 hoverboards, 3 head starts, 4 score boosters
    int amount = 0;
};

struct ChallengeEntry {
    std::string id;
    std::string word;  // letters A–Z: the game has a token for each of them
    int reward = 0;
    int min = 0;  // the game draws min ≤ amount < max
    int max = 0;
};

// One "table" of the file: either missions or challenges.
struct DailyTable {
    bool isMission = true;
    std::vector<MissionEntry> missions;
    std::vector<ChallengeEntry> challenges;
};

class DailyPool {
  public:
    // Loads and checks the file; nullptr and `error` (file and path inside it) on failure.
    static std::shared_ptr<const std::map<std::string, DailyTable>> Load(const std::string& path,
                                                                         std::string& error);
    static std::shared_ptr<const std::map<std::string, DailyTable>> Parse(
        std::string_view json, const std::string& fileName, std::string& error);

    explicit DailyPool(std::shared_ptr<const std::map<std::string, DailyTable>> tables)
        : tables_(std::move(tables)) {}

    // Swaps in a new set of pools (after the operator edited the file).
    void Replace(std::shared_ptr<const std::map<std::string, DailyTable>> tables);

    enum class Lookup { found, empty, unknownTable };
    struct Record {
        Lookup lookup = Lookup::unknownTable;
        bool isMission = true;  // the kind of the table that was found
        std::string text;       // the ';'-separated record the game stores as it came
    };
    // The record of `day`, chosen deterministically: every record of the pool comes once
    // in a cycle of pool-size days, in an order fixed by the record ids.
    [[nodiscard]] Record RecordFor(std::string_view table, std::chrono::sys_days day) const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const std::map<std::string, DailyTable>> tables_;
};

}  // namespace vel::leaderboard
