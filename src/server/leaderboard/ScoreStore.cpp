// The shared schema and statements, and the choice of backend from a database URL.
#include "server/leaderboard/ScoreStore.hpp"

#include "platform/io/Log.hpp"
#include "server/leaderboard/PostgresStore.hpp"
#include "server/leaderboard/SqliteStore.hpp"

namespace vel::leaderboard {

namespace sql {

// Holds the SQL shared by the backends and turns a database URL into an open store. PostgresStore
// runs the schema in array order at each start, so every statement tolerates an existing object
// and an index comes after its table; editing a CREATE TABLE here does not alter a table that
// already exists. The SELECTs are read by column position, so their column order is a contract
// with the backends. OpenScoreStore picks the backend by prefix, and RedactUrl prepares URLs for
// the log.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS scores ("
    " tbl TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " avatar TEXT NOT NULL,"
    " country TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " reached_at BIGINT NOT NULL,"
    " win BIGINT NOT NULL DEFAULT 0,"
    " lose BIGINT NOT NULL DEFAULT 0,"
    " fail BIGINT NOT NULL DEFAULT 0,"
    " updated_at BIGINT NOT NULL,"
    " PRIMARY KEY (tbl, device))",
    "CREATE INDEX IF NOT EXISTS scores_world ON scores (tbl, score DESC, reached_at, device)",
    "CREATE INDEX IF NOT EXISTS scores_country"
    " ON scores (tbl, country, score DESC, reached_at, device)",
    "CREATE INDEX IF NOT EXISTS scores_multiplayer"
    " ON scores (tbl, win DESC, score DESC, reached_at, device)",
    // One board per UTC day of the daily run; a device keeps its best run of the day.
    "CREATE TABLE IF NOT EXISTS daily_runs ("
    " day TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " avatar TEXT NOT NULL,"
    " country TEXT NOT NULL,"
    " score BIGINT NOT NULL,"
    " reached_at BIGINT NOT NULL,"
    " replay TEXT NOT NULL,"
    " updated_at BIGINT NOT NULL,"
    " PRIMARY KEY (day, device))",
    "CREATE INDEX IF NOT EXISTS daily_runs_rank ON daily_runs (day, score DESC, reached_at, "
    "device)",
};
// Computed from the array, so a statement added above is run without further changes.
const std::size_t kSchemaCount = sizeof(kSchema) / sizeof(kSchema[0]);

// The best score stays; the time it was reached moves only with it. Name, avatar and
// country follow the latest post; the race counters add up.
const std::string kUpsert =
    "INSERT INTO scores (tbl, device, name, avatar, country, score, reached_at,"
    " win, lose, fail, updated_at)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $7)"
    " ON CONFLICT (tbl, device) DO UPDATE SET"
    " name = excluded.name, avatar = excluded.avatar, country = excluded.country,"
    " reached_at = CASE WHEN excluded.score > scores.score"
    " THEN excluded.reached_at ELSE scores.reached_at END,"
    " score = CASE WHEN excluded.score > scores.score"
    " THEN excluded.score ELSE scores.score END,"
    " win = scores.win + excluded.win,"
    " lose = scores.lose + excluded.lose,"
    " fail = scores.fail + excluded.fail,"
    " updated_at = excluded.updated_at";

// Name, avatar, score, win, device is the order that ToRows expects. The limit is a bound
// parameter, so one prepared statement serves every length.
const std::string kWorldTop =
    "SELECT name, avatar, score, win, device FROM scores WHERE tbl = $1"
    " ORDER BY " +
    std::string(kRankOrder) + " LIMIT $2";
const std::string kCountryTop =
    "SELECT name, avatar, score, win, device FROM scores WHERE tbl = $1 AND country = $2"
    " ORDER BY " +
    std::string(kRankOrder) + " LIMIT $3";
// Same columns as the world list, but sorted by kMultiplayerOrder; the scores_multiplayer index
// leads with wins for this read.
const std::string kMultiplayerTop =
    "SELECT name, avatar, score, win, device FROM scores WHERE tbl = $1"
    " ORDER BY " +
    std::string(kMultiplayerOrder) + " LIMIT $2";
// 'Null' is ordinary text in the country column, not SQL NULL, so it is compared with <>. The
// limit bounds the list however many distinct values were posted.
const std::string kCountries =
    "SELECT DISTINCT country FROM scores WHERE tbl = $1 AND country <> 'Null'"
    " ORDER BY country LIMIT 400";
// The first four columns match the list statements; country, lose and fail follow. The key columns
// are left out because the caller already has them.
const std::string kFindDevice =
    "SELECT name, avatar, score, win, country, lose, fail FROM scores"
    " WHERE tbl = $1 AND device = $2";

// The best run of the day stays, with its replay and the time it was reached; name,
// avatar and country follow the latest post.
const std::string kDailyUpsert =
    "INSERT INTO daily_runs (day, device, name, avatar, country, score, reached_at, replay,"
    " updated_at)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"
    " ON CONFLICT (day, device) DO UPDATE SET"
    " name = excluded.name, avatar = excluded.avatar, country = excluded.country,"
    " reached_at = CASE WHEN excluded.score > daily_runs.score"
    " THEN excluded.reached_at ELSE daily_runs.reached_at END,"
    " replay = CASE WHEN excluded.score > daily_runs.score"
    " THEN excluded.replay ELSE daily_runs.replay END,"
    " score = CASE WHEN excluded.score > daily_runs.score"
    " THEN excluded.score ELSE daily_runs.score END,"
    " updated_at = excluded.updated_at";

// daily_runs has no win column, so a constant 0 holds its place and the rows can be read like
// those of the other lists.
const std::string kDailyTop =
    "SELECT name, avatar, score, 0, device FROM daily_runs WHERE day = $1"
    " ORDER BY " +
    std::string(kRankOrder) + " LIMIT $2";

// The rank counts the runs ahead in the board's own order.
const std::string kDailyRank =
    "SELECT 1 + (SELECT COUNT(*) FROM daily_runs o WHERE o.day = m.day AND"
    " (o.score > m.score OR (o.score = m.score AND (o.reached_at < m.reached_at OR"
    " (o.reached_at = m.reached_at AND o.device < m.device))))), m.score"
    " FROM daily_runs m WHERE m.day = $1 AND m.device = $2";

}  // namespace sql

// Masks the password and keeps user, host and database readable: u:p@h/db becomes u:***@h/db.
std::string RedactUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(url);
    }
    const std::size_t authorityStart = scheme + 3;
    const std::size_t at = url.find('@', authorityStart);
    const std::size_t slash = url.find('/', authorityStart);
    std::string out(url);
    // An @ after the first slash belongs to the path or query, not to the user part.
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        const std::size_t colon = url.find(':', authorityStart);
        // A colon behind the @ introduces the port, so u@h:5432 has no password and stays
        // unchanged.
        if (colon != std::string_view::npos && colon < at) {
            out = std::string(url.substr(0, colon + 1)) + "***" + std::string(url.substr(at));
        }
    }
    // A password may also travel as a query parameter.
    const std::size_t pw = out.find("password=");
    if (pw != std::string::npos) {
        const std::size_t end = out.find('&', pw);
        // The 9 keeps "password=" itself; the text from the next & onwards is put back after the
        // mask.
        out = out.substr(0, pw + 9) + "***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}

// Returns null when the store cannot be opened. A string without a known prefix is taken whole as
// an SQLite path.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url, const StoreOptions& options) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return PostgresStore::Open(url, options);
    }
    std::string path = url;
    if (path.rfind("sqlite://", 0) == 0) {
        path = path.substr(9);
    } else if (path.rfind("sqlite:", 0) == 0) {
        path = path.substr(7);
    }
    // Reached by an empty URL as well as by a bare prefix.
    if (path.empty()) {
        log::Error("store", "empty SQLite path in database URL");
        return nullptr;
    }
    return SqliteStore::Open(path, options);
}

}  // namespace vel::leaderboard
