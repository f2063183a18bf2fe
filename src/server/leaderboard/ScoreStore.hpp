// Score storage: the records, the one ranking order, and the interface both backends share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::leaderboard {

// One accepted score post, already checked and cleaned.
struct ScorePost {
    std::string table;
    std::string device;
    std::string name;
    std::string avatar;
    std::string country;  // two upper-case letters or "Null"
    std::int64_t score = 0;
    std::int64_t win = 0;
    std::int64_t lose = 0;
    std::int64_t fail = 0;
    std::int64_t receivedAtUs = 0;  // server clock, microseconds since the Unix epoch
    // A daily run sets these (and leaves table, win, lose and fail alone): the UTC day
    // (YYYY-MM-DD) whose board it enters, and its verified replay as base64 text, kept
    // with the device's best run of that day.
    std::string day;
    std::string replay;
    [[nodiscard]] bool isDailyRun() const { return !day.empty(); }
};

// One line of a ranking as the game shows it.
struct RankRow {
    std::string name;
    std::string avatar;
    std::int64_t score = 0;
    std::int64_t win = 0;
    std::string device;  // not shown; lets the ranking cache find a listed player
};

enum class PostStatus { stored, overloaded, failed };

// The schema and the statements are shared by SQLite and PostgreSQL; both accept
// $N placeholders. The ranking order lives here and nowhere else: best score first,
// then whoever reached it earlier, then the device id so the order is total.
namespace sql {
inline constexpr std::string_view kRankOrder = "score DESC, reached_at ASC, device ASC";
inline constexpr std::string_view kMultiplayerOrder =
    "win DESC, score DESC, reached_at ASC, device ASC";
extern const char* const kSchema[];
extern const std::size_t kSchemaCount;
extern const std::string kUpsert;
extern const std::string kWorldTop;
extern const std::string kCountryTop;
extern const std::string kMultiplayerTop;
extern const std::string kCountries;
extern const std::string kFindDevice;
extern const std::string kDailyUpsert;
extern const std::string kDailyTop;
extern const std::string kDailyRank;
}  // namespace sql

// Settings a backend needs.
struct StoreOptions {
    std::size_t readConnections = 4;
    std::size_t maxBatch = 1024;     // posts committed in one transaction at most
    std::size_t maxPending = 20000;  // posts waiting for commit before new ones are refused
    std::string sqliteSynchronous = "FULL";
};

class ScoreStore {
  public:
    using PostDone = std::function<void(PostStatus)>;

    virtual ~ScoreStore() = default;

    // Queues a post for the next group commit; `done` runs on the writer thread after the
    // transaction holding it committed (or failed). Never blocks on the database.
    virtual void Submit(ScorePost post, PostDone done) = 0;

    // Reads return nullopt when the database failed (logged by the backend).
    virtual std::optional<std::vector<RankRow>> WorldTop(std::string_view table, int limit) = 0;
    virtual std::optional<std::vector<RankRow>> CountryTop(std::string_view table,
                                                           std::string_view country, int limit) = 0;
    virtual std::optional<std::vector<RankRow>> MultiplayerTop(std::string_view table,
                                                               int limit) = 0;
    virtual std::optional<std::vector<std::string>> Countries(std::string_view table) = 0;

    // The stored row of one device (used by tools and tests), with win in RankRow::win.
    struct DeviceRow {
        RankRow row;
        std::string country;
        std::int64_t lose = 0;
        std::int64_t fail = 0;
    };
    virtual std::optional<std::optional<DeviceRow>> FindDevice(std::string_view table,
                                                               std::string_view device) = 0;

    // The board of one daily run (`day` is YYYY-MM-DD): best score first.
    virtual std::optional<std::vector<RankRow>> DailyTop(std::string_view day, int limit) = 0;
    // A device's place on a day's board (1 is the best) and its score; {0, 0} when it has
    // no run that day.
    struct DailyRank {
        std::int64_t rank = 0;
        std::int64_t score = 0;
    };
    virtual std::optional<DailyRank> DailyRankOf(std::string_view day, std::string_view device) = 0;

    [[nodiscard]] virtual bool Healthy() = 0;

    // Commits everything queued, then stops the writer. Later submits fail.
    virtual void Close() = 0;
};

// Opens the backend named by `url`: "postgresql://…" / "postgres://…" for PostgreSQL,
// "sqlite:PATH", "sqlite://PATH" or a plain file path for SQLite. Returns nullptr and
// logs the reason when the database cannot be opened.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url, const StoreOptions& options);

// The URL with any password replaced, safe for logs.
std::string RedactUrl(std::string_view url);

}  // namespace vel::leaderboard
