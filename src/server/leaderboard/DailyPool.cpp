// Daily mission and challenge pools.
#include "server/leaderboard/DailyPool.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vel::leaderboard {

namespace {

using Tables = std::map<std::string, DailyTable>;

// Fixed 64-bit FNV-1a, so the daily order is the same on every machine and build.
std::uint64_t StableHash(std::string_view text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : text) {
        // The cast matters for bytes above 127, which a signed char would widen to a negative
        // number, giving another hash on some platforms. The multiplication wraps at 64 bits, as
        // unsigned arithmetic does.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

// Holds references to the caller's file name and error text, so it must not outlive them.
struct Reader {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& path, const std::string& what) {
        error = fmt::format("{}: {}: {}", file, path, what);
        return false;
    }

    bool Integer(const nlohmann::json& object, const std::string& path, const char* key, int lo,
                 int hi, int& out) {
        const auto found = object.find(key);
        // A number written as 3.0 is a floating-point value in the parsed JSON and is refused, as
        // is a missing key.
        if (found == object.end() || !found->is_number_integer()) {
            return Fail(path + "." + key, "an integer is required");
        }
        const auto value = found->get<std::int64_t>();
        // Compared in 64 bits before the narrowing below: 4294967297 would turn into 1 as a 32-bit
        // int and could pass.
        if (value < lo || value > hi) {
            return Fail(path + "." + key, fmt::format("must be between {} and {}", lo, hi));
        }
        out = static_cast<int>(value);
        return true;
    }

    bool Id(const nlohmann::json& object, const std::string& path, std::set<std::string>& seen,
            std::string& out) {
        const auto found = object.find("id");
        if (found == object.end() || !found->is_string()) {
            return Fail(path + ".id", "a text id is required");
        }
        out = found->get<std::string>();
        // Explicit ranges keep the test free of the locale. They also keep ';' out of the id,
        // which RecordFor uses to separate the fields of its text.
        if (out.empty() || out.size() > 32 || !std::all_of(out.begin(), out.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
            })) {
            return Fail(path + ".id", "1 to 32 letters, digits, '-' or '_'");
        }
        // The set belongs to one table, so two tables may use the same id.
        if (!seen.insert(out).second) {
            return Fail(path + ".id", "id \"" + out + "\" is used twice");
        }
        return true;
    }
};

constexpr int kMaxReward = 4;
constexpr int kBig = 1000000;

}  // namespace

// Reads the whole file and leaves the checks to Parse, with the path as the name shown in
// messages. An empty file opens well and then fails there as not being a JSON object.
std::shared_ptr<const Tables> DailyPool::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

// Builds a fresh set of tables or none: the first bad entry sets the error and returns null.
// Tables already in use are not touched until Replace is called.
std::shared_ptr<const Tables> DailyPool::Parse(std::string_view json, const std::string& fileName,
                                               std::string& error) {
    Reader r{fileName, error};
    // With exceptions turned off, bad syntax comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        r.Fail("(top)", "not a JSON object");
        return nullptr;
    }
    auto tables = std::make_shared<Tables>();
    for (const auto& [name, node] : doc.items()) {
        const std::string path = name;
        if (!node.is_object() || !node.contains("kind") || !node["kind"].is_string()) {
            r.Fail(path + ".kind", "\"mission\" or \"challenge\" is required");
            return nullptr;
        }
        DailyTable table;
        const std::string kind = node["kind"].get<std::string>();
        if (kind != "mission" && kind != "challenge") {
            r.Fail(path + ".kind", "\"mission\" or \"challenge\" is required");
            return nullptr;
        }
        table.isMission = kind == "mission";
        if (!node.contains("records") || !node["records"].is_array()) {
            r.Fail(path + ".records", "a list of records is required");
            return nullptr;
        }
        std::set<std::string> ids;
        std::size_t index = 0;
        for (const auto& rec : node["records"]) {
            const std::string at = fmt::format("{}.records[{}]", path, index++);
            if (!rec.is_object()) {
                r.Fail(at, "a record object is required");
                return nullptr;
            }
            if (table.isMission) {
                MissionEntry m;
                // The chain stops at the first failure, so the error names the first bad field in
                // this order.
                if (!r.Id(rec, at, ids, m.id) || !r.Integer(rec, at, "item", 0, 999, m.item) ||
                    !r.Integer(rec, at, "count", 1, kBig, m.count) ||
                    !r.Integer(rec, at, "reward", 0, kMaxReward, m.reward) ||
                    !r.Integer(rec, at, "amount", 1, kBig, m.amount)) {
                    return nullptr;
                }
                table.missions.push_back(std::move(m));
            } else {
                ChallengeEntry c;
                if (!r.Id(rec, at, ids, c.id) ||
                    !r.Integer(rec, at, "reward", 0, kMaxReward, c.reward) ||
                    !r.Integer(rec, at, "min", 0, kBig, c.min) ||
                    !r.Integer(rec, at, "max", 1, kBig, c.max)) {
                    return nullptr;
                }
                // Equal bounds are refused too: min 10 with max 10 fails, min 10 with max 11
                // passes.
                if (c.min >= c.max) {
                    r.Fail(at + ".max", "must be greater than min");
                    return nullptr;
                }
                if (!rec.contains("word") || !rec["word"].is_string()) {
                    r.Fail(at + ".word", "a word is required");
                    return nullptr;
                }
                c.word = rec["word"].get<std::string>();
                if (c.word.empty() || c.word.size() > 16 ||
                    !std::all_of(c.word.begin(), c.word.end(),
                                 [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
                    r.Fail(at + ".word",
                           "1 to 16 capital letters A-Z (the game has tokens for no others)");
                    return nullptr;
                }
                table.challenges.push_back(std::move(c));
            }
        }
        // Fix the daily order by the ids, not by their place in the file.
        auto byHash = [](const auto& a, const auto& b) {
            // The id settles equal hashes. Ids are unique within a table, so no two records
            // compare equal and the result does not depend on how std::sort treats ties.
            return std::pair(StableHash(a.id), a.id) < std::pair(StableHash(b.id), b.id);
        };
        std::sort(table.missions.begin(), table.missions.end(), byHash);
        std::sort(table.challenges.begin(), table.challenges.end(), byHash);
        tables->emplace(name, std::move(table));
    }
    return tables;
}

void DailyPool::Replace(std::shared_ptr<const Tables> tables) {
    const std::lock_guard lock(mutex_);
    // Callers that copied the old pointer go on with the old tables, which are freed when the last
    // holder lets go. A null pointer makes RecordFor answer unknownTable.
    tables_ = std::move(tables);
}

DailyPool::Record DailyPool::RecordFor(std::string_view table, std::chrono::sys_days day) const {
    std::shared_ptr<const Tables> tables;
    {
        const std::lock_guard lock(mutex_);
        // Only the pointer is copied under the lock; the local copy keeps the tables alive for the
        // rest of the call, references into them included.
        tables = tables_;
    }
    Record out;
    const auto found = tables ? tables->find(std::string(table)) : Tables::const_iterator();
    // The null test must come first: without tables, found is an empty iterator that may not be
    // compared.
    if (!tables || found == tables->end()) {
        out.lookup = Lookup::unknownTable;
        return out;
    }
    const DailyTable& t = found->second;
    out.isMission = t.isMission;
    const std::size_t size = t.isMission ? t.missions.size() : t.challenges.size();
    if (size == 0) {
        out.lookup = Lookup::empty;
        return out;
    }
    const std::int64_t dayNumber = day.time_since_epoch().count();
    // The day number counts from 1970 and is negative before it, and % keeps that sign, hence the
    // second step. With 7 records, day 20000 gives 1; with 5 records, day -1 gives -1, then 4. The
    // casts keep the sum signed, since size is unsigned.
    const auto index = static_cast<std::size_t>(
        ((dayNumber % static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size)) %
        static_cast<std::int64_t>(size));
    const std::chrono::year_month_day ymd(day);
    const std::string date =
        fmt::format("{:04d}-{:02d}-{:02d}", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    out.lookup = Lookup::found;
    if (t.isMission) {
        const MissionEntry& m = t.missions[index];
        out.text =
            fmt::format("{};{};{};{};{};{}", m.id, date, m.item, m.count, m.reward, m.amount);
    } else {
        const ChallengeEntry& c = t.challenges[index];
        // The limits share the last field, split by a comma: min 10 and max 20 end the text with
        // "10,20". The letter check on the word keeps separators out of it.
        out.text = fmt::format("{};{};{};{};{},{}", c.id, date, c.word, c.reward, c.min, c.max);
    }
    return out;
}

}  // namespace vel::leaderboard
