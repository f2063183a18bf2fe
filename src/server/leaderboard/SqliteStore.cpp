// SQLite backend of the score store.
#include "server/leaderboard/SqliteStore.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include <sqlite3.h>

#include "platform/io/Log.hpp"

namespace vel::leaderboard {

// Keeps scores in SQLite, with one connection that writes batches of posts and a pool of
// query-only connections for the reads. Open prepares the writer, the schema and the upserts, then
// the readers, and last the GroupCommit that calls WriteBatch. A Connection caches prepared
// statements by the address of their SQL text, so that text must be a long-lived object such as
// the sql constants, not a temporary. A read borrows a connection, binds, steps and resets, and
// gives nullopt when preparing or stepping fails.
struct SqliteStore::Connection {
    sqlite3* db = nullptr;
    std::unordered_map<const std::string*, sqlite3_stmt*> statements;

    ~Connection() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        for (auto& [key, stmt] : statements) {
            sqlite3_finalize(stmt);
        }
        if (db != nullptr) {
            sqlite3_close(db);
        }
    }

    bool Exec(const char* text) {
        char* message = nullptr;
        if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK) {
            log::Error("store", "sqlite: {} ({})", message != nullptr ? message : "?", text);
            // SQLite allocated the message, so it must be freed here; sqlite3_free accepts null.
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Prepared once per connection, reused with fresh bindings.
    sqlite3_stmt* Statement(const std::string& text) {
        auto found = statements.find(&text);
        if (found != statements.end()) {
            // A statement that has been stepped takes no new bindings until it is reset. Clearing
            // then sets each parameter to NULL, so no value of the previous use can linger.
            sqlite3_reset(found->second);
            sqlite3_clear_bindings(found->second);
            return found->second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            log::Error("store", "sqlite prepare: {}", sqlite3_errmsg(db));
            return nullptr;
        }
        statements.emplace(&text, stmt);
        return stmt;
    }
};

namespace {

std::unique_ptr<SqliteStore::Connection> openConnection(const std::string& path) {
    auto connection = std::make_unique<SqliteStore::Connection>();
    // With NOMUTEX SQLite does not lock the connection for us, so two threads must never use one
    // at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the error text,
        // and the Connection destructor closes it.
        log::Error("store", "cannot open SQLite database {}: {}", path,
                   connection->db != nullptr ? sqlite3_errmsg(connection->db) : "?");
        return nullptr;
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(connection->db, 5000);
    return connection;
}

// SQLite treats a placeholder such as $2 as a name and numbers names by first appearance. The
// index matches the N only while each statement first mentions its placeholders in rising order.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call. The length is
    // passed because a view may lack a terminator.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    // A NULL column gives a null pointer, which becomes an empty string here.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The query must select name, avatar, score, win and device in that order. An error partway
// discards the rows already read, so a caller never gets a shortened list as if it were whole.
std::optional<std::vector<RankRow>> ReadRows(sqlite3* db, sqlite3_stmt* stmt) {
    std::vector<RankRow> rows;
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rows.push_back(RankRow{ColumnText(stmt, 0), ColumnText(stmt, 1),
                               sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3),
                               ColumnText(stmt, 4)});
    }
    if (rc != SQLITE_DONE) {
        log::Error("store", "sqlite read: {}", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
        return std::nullopt;
    }
    // The reset ends the read; a statement left open would hold its old snapshot and keep the WAL
    // from being fully checkpointed.
    sqlite3_reset(stmt);
    return rows;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path,
                                               const StoreOptions& options) {
    std::string sync = options.sqliteSynchronous;
    std::transform(sync.begin(), sync.end(), sync.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (sync != "FULL" && sync != "NORMAL" && sync != "EXTRA") {
        log::Error("store", "SQLite synchronous must be FULL, EXTRA or NORMAL, not {}", sync);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->writer_ = openConnection(path);
    // WAL mode is recorded in the database file and lets reads go on during a commit. The
    // synchronous level belongs to a connection, so it is set on the one that writes.
    if (!store->writer_ || !store->writer_->Exec("PRAGMA journal_mode=WAL") ||
        !store->writer_->Exec(("PRAGMA synchronous=" + sync).c_str())) {
        return nullptr;
    }
    // This runs at each start, so the schema statements must accept a database that already has
    // them.
    for (std::size_t i = 0; i < sql::kSchemaCount; ++i) {
        if (!store->writer_->Exec(sql::kSchema[i])) {
            return nullptr;
        }
    }
    // Preparing both upserts now makes a mismatch with the schema fail Open, and WriteBatch later
    // finds them in the cache.
    if (store->writer_->Statement(sql::kUpsert) == nullptr ||
        store->writer_->Statement(sql::kDailyUpsert) == nullptr) {
        return nullptr;
    }
    const std::size_t readers = std::max<std::size_t>(1, options.readConnections);
    for (std::size_t i = 0; i < readers; ++i) {
        auto reader = openConnection(path);
        // Any write through a pooled connection fails from here on, which keeps writer_ the only
        // one that changes data.
        if (!reader || !reader->Exec("PRAGMA query_only=ON")) {
            return nullptr;
        }
        store->pool_.Add(reader.get());
        store->readers_.push_back(std::move(reader));
    }
    // The object stays where it is when the unique_ptr is moved to the caller, so the callback may
    // keep this pointer. The group commit comes last because its callback needs a finished
    // writer_.
    SqliteStore* raw = store.get();
    store->commit_ = std::make_unique<GroupCommit>(
        [raw](const std::vector<ScorePost>& posts) { return raw->WriteBatch(posts); },
        options.maxBatch, options.maxPending);
    log::Info("store", "SQLite database {} (WAL, synchronous={}, {} readers)", path, sync, readers);
    return store;
}

SqliteStore::~SqliteStore() {
    Close();
}

void SqliteStore::Close() {
    // commit_ is still null when Open gives up early and destroys a half-built store.
    if (commit_) {
        commit_->Close();
    }
}

void SqliteStore::Submit(ScorePost post, PostDone done) {
    commit_->Submit(std::move(post), std::move(done));
}

// A batch is all or nothing: one post that fails rolls back the whole batch, and false then
// applies to all of its posts.
bool SqliteStore::WriteBatch(const std::vector<ScorePost>& posts) {
    Connection& c = *writer_;
    // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here and
    // not in the middle of the batch.
    if (!c.Exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const ScorePost& p : posts) {
        sqlite3_stmt* stmt = nullptr;
        if (p.isDailyRun()) {
            stmt = c.Statement(sql::kDailyUpsert);
            if (stmt == nullptr) {
                c.Exec("ROLLBACK");
                return false;
            }
            BindText(stmt, 1, p.day);
            BindText(stmt, 2, p.device);
            BindText(stmt, 3, p.name);
            BindText(stmt, 4, p.avatar);
            BindText(stmt, 5, p.country);
            sqlite3_bind_int64(stmt, 6, p.score);
            sqlite3_bind_int64(stmt, 7, p.receivedAtUs);
            BindText(stmt, 8, p.replay);
            sqlite3_bind_int64(stmt, 9, p.receivedAtUs);
        } else {
            stmt = c.Statement(sql::kUpsert);
            BindText(stmt, 1, p.table);
            BindText(stmt, 2, p.device);
            BindText(stmt, 3, p.name);
            BindText(stmt, 4, p.avatar);
            BindText(stmt, 5, p.country);
            sqlite3_bind_int64(stmt, 6, p.score);
            sqlite3_bind_int64(stmt, 7, p.receivedAtUs);
            sqlite3_bind_int64(stmt, 8, p.win);
            sqlite3_bind_int64(stmt, 9, p.lose);
            sqlite3_bind_int64(stmt, 10, p.fail);
        }
        // Only DONE counts as success, so an upsert that returned a row would also be rolled back.
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            log::Error("store", "sqlite upsert: {}", sqlite3_errmsg(c.db));
            sqlite3_reset(stmt);
            c.Exec("ROLLBACK");
            return false;
        }
        sqlite3_reset(stmt);
    }
    if (!c.Exec("COMMIT")) {
        // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN would then
        // fail too.
        c.Exec("ROLLBACK");
        return false;
    }
    return true;
}

std::optional<std::vector<RankRow>> SqliteStore::WorldTop(std::string_view table, int limit) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kWorldTop);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, table);
    sqlite3_bind_int(stmt, 2, limit);
    return ReadRows(c->db, stmt);
}

std::optional<std::vector<RankRow>> SqliteStore::CountryTop(std::string_view table,
                                                            std::string_view country, int limit) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kCountryTop);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, table);
    BindText(stmt, 2, country);
    sqlite3_bind_int(stmt, 3, limit);
    return ReadRows(c->db, stmt);
}

std::optional<std::vector<RankRow>> SqliteStore::MultiplayerTop(std::string_view table, int limit) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kMultiplayerTop);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, table);
    sqlite3_bind_int(stmt, 2, limit);
    return ReadRows(c->db, stmt);
}

std::optional<std::vector<std::string>> SqliteStore::Countries(std::string_view table) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kCountries);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, table);
    std::vector<std::string> out;
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out.push_back(ColumnText(stmt, 0));
    }
    // The error text survives this: after a failed step the reset reports the same error again, so
    // sqlite3_errmsg below still describes it.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        log::Error("store", "sqlite read: {}", sqlite3_errmsg(c->db));
        return std::nullopt;
    }
    return out;
}

// The two optionals answer different questions: an empty outer one means the database failed, an
// empty inner one means the device has no row in this table.
std::optional<std::optional<ScoreStore::DeviceRow>> SqliteStore::FindDevice(
    std::string_view table, std::string_view device) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kFindDevice);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, table);
    BindText(stmt, 2, device);
    const int rc = sqlite3_step(stmt);
    std::optional<DeviceRow> row;
    if (rc == SQLITE_ROW) {
        // Column 4 is the country here, not the device as in ReadRows, so the device id is taken
        // from the argument.
        row = DeviceRow{
            RankRow{ColumnText(stmt, 0), ColumnText(stmt, 1), sqlite3_column_int64(stmt, 2),
                    sqlite3_column_int64(stmt, 3), std::string(device)},
            ColumnText(stmt, 4), sqlite3_column_int64(stmt, 5), sqlite3_column_int64(stmt, 6)};
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log::Error("store", "sqlite read: {}", sqlite3_errmsg(c->db));
        return std::nullopt;
    }
    // This wraps row in the outer optional, so a missing device still comes back as a successful
    // read.
    return row;
}

std::optional<std::vector<RankRow>> SqliteStore::DailyTop(std::string_view day, int limit) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kDailyTop);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, day);
    sqlite3_bind_int(stmt, 2, limit);
    return ReadRows(c->db, stmt);
}

std::optional<ScoreStore::DailyRank> SqliteStore::DailyRankOf(std::string_view day,
                                                              std::string_view device) {
    auto c = pool_.Acquire();
    sqlite3_stmt* stmt = c->Statement(sql::kDailyRank);
    if (stmt == nullptr) {
        return std::nullopt;
    }
    BindText(stmt, 1, day);
    BindText(stmt, 2, device);
    const int rc = sqlite3_step(stmt);
    // Stays {0, 0} when no row comes back; real places start at 1, so 0 cannot be mistaken for
    // one.
    DailyRank out;
    if (rc == SQLITE_ROW) {
        out.rank = sqlite3_column_int64(stmt, 0);
        out.score = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log::Error("store", "sqlite read: {}", sqlite3_errmsg(c->db));
        return std::nullopt;
    }
    return out;
}

// Shows that a pooled read connection can run a statement; the writer is not exercised.
bool SqliteStore::Healthy() {
    auto c = pool_.Acquire();
    return c->Exec("SELECT 1");
}

}  // namespace vel::leaderboard
