// PostgreSQL backend of the score store (libpqxx).
#include "server/leaderboard/PostgresStore.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include <pqxx/pqxx>

#include "platform/io/Log.hpp"

namespace vel::leaderboard {

namespace {

// The rows of a batch come as one array per column. The conflict rule is the shared one;
// the rows are taken in key order, the same in every server process, so two processes'
// batches lock shared rows in one order and cannot deadlock.
const std::string kUpsertBatch =
    "INSERT INTO scores (tbl, device, name, avatar, country, score, reached_at,"
    " win, lose, fail, updated_at)"
    " SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[],"
    " $6::bigint[], $7::bigint[], $8::bigint[], $9::bigint[], $10::bigint[], $11::bigint[])"
    " AS p(tbl, device, name, avatar, country, score, reached_at, win, lose, fail, updated_at)"
    " ORDER BY tbl, device" +
    sql::kUpsert.substr(sql::kUpsert.find(" ON CONFLICT"));

// The daily runs of a batch, likewise one array per column and in key order.
const std::string& DailyUpsertBatch() {
    // Built on the first call, which comes from Ensure, so kDailyUpsert already exists when its
    // tail is copied. The search text must keep its leading space: it separates "device" from "ON
    // CONFLICT" in the joined statement.
    static const std::string text =
        "INSERT INTO daily_runs (day, device, name, avatar, country, score, reached_at, replay,"
        " updated_at)"
        " SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::text[],"
        " $6::bigint[], $7::bigint[], $8::text[], $9::bigint[])"
        " AS p(day, device, name, avatar, country, score, reached_at, replay, updated_at)"
        " ORDER BY day, device" +
        sql::kDailyUpsert.substr(sql::kDailyUpsert.find(" ON CONFLICT"));
    return text;
}

// One element of an array literal: quoted, with backslash and quote escaped. It travels as
// a bound parameter, so nothing in it can reach the statement's text.
void AppendArrayText(std::string& out, std::string_view text) {
    // Quoting each element keeps an empty string, a comma, a brace or the word NULL as plain text;
    // unquoted, the array parser would give them a meaning of their own.
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

// A statement may change a row only once, so the posts of one device in a batch become
// one, as if they had been applied one after another: the best score with the time it was
// first reached, the latest profile, the counters added up.
struct MergedPost {
    ScorePost post;            // receivedAtUs: when the best score of the batch was reached
    std::int64_t updatedAtUs;  // the device's last post in the batch
};

// Keeps the order in which devices first appear; the statements sort by key themselves. For posts
// of 50 at time 1, 70 at time 2 and 70 at time 3, the merged row has score 70, receivedAtUs 2 and
// updatedAtUs 3.
std::vector<MergedPost> MergeByDevice(const std::vector<ScorePost>& posts) {
    std::vector<MergedPost> out;
    std::unordered_map<std::string, std::size_t> index;
    for (const ScorePost& p : posts) {
        // The day is part of the key, so one device's runs on two days stay two rows. The map
        // holds positions rather than pointers because out may reallocate as it grows; try_emplace
        // leaves an existing position alone.
        const auto [found, fresh] =
            index.try_emplace(p.table + '\n' + p.day + '\n' + p.device, out.size());
        if (fresh) {
            out.push_back(MergedPost{p, p.receivedAtUs});
            continue;
        }
        ScorePost& m = out[found->second].post;
        m.name = p.name;
        m.avatar = p.avatar;
        m.country = p.country;
        // Strictly greater, like the CASE in the upsert: an equal score keeps the earlier time and
        // its replay. The three fields move together so that the replay belongs to the score
        // shown.
        if (p.score > m.score) {
            m.score = p.score;
            m.receivedAtUs = p.receivedAtUs;
            m.replay = p.replay;
        }
        // These are increments, not totals: the statement adds them to the counters already in the
        // row.
        m.win += p.win;
        m.lose += p.lose;
        m.fail += p.fail;
        // Moves on with every post, even one that does not beat the best score, so it can be later
        // than receivedAtUs.
        out[found->second].updatedAtUs = p.receivedAtUs;
    }
    return out;
}

}  // namespace

// A pqxx connection carries one transaction at a time, so writes have writer_ to themselves and
// each read takes a connection from pool_.
struct PostgresStore::Connection {
    std::string url;
    std::unique_ptr<pqxx::connection> db;

    // Opens the connection when it is missing or was lost; false when that fails.
    bool Ensure() {
        // is_open reports only what the client has already noticed. A link that broke while idle
        // can still pass here and then fail in Run.
        if (db && db->is_open()) {
            return true;
        }
        try {
            db = std::make_unique<pqxx::connection>(url);
            // Prepared statements belong to the server session, so each new connection prepares
            // the full set again. The names must match those given to exec_prepared below.
            db->prepare("upsert_batch", kUpsertBatch);
            db->prepare("world", sql::kWorldTop);
            db->prepare("country", sql::kCountryTop);
            db->prepare("multiplayer", sql::kMultiplayerTop);
            db->prepare("countries", sql::kCountries);
            db->prepare("device", sql::kFindDevice);
            db->prepare("daily_upsert_batch", DailyUpsertBatch());
            db->prepare("daily_top", sql::kDailyTop);
            db->prepare("daily_rank", sql::kDailyRank);
            return true;
        } catch (const std::exception& e) {
            log::Error("store", "cannot connect to PostgreSQL {}: {}", RedactUrl(url), e.what());
            // Also discards a connection that opened but failed while preparing; otherwise the
            // next Ensure would find it open and take it as ready.
            db.reset();
            return false;
        }
    }

    // Runs `body` in a transaction of type T; drops the connection after a failure so the
    // next use reconnects.
    template <typename T, typename Body>
    bool Run(const char* what, Body&& body) {
        if (!Ensure()) {
            return false;
        }
        try {
            // Declared inside the try block so that it is destroyed, and an unfinished transaction
            // rolled back, before the handler may reset the connection it refers to.
            T txn(*db);
            body(txn);
            // Reached only if body did not throw, so true means committed. A conversion error
            // while reading a row ends in the handler too.
            txn.commit();
            return true;
        } catch (const std::exception& e) {
            log::Error("store", "PostgreSQL {}: {}", what, e.what());
            // After a plain statement error the connection is still open and is kept, with its
            // prepared statements. The failed work is not repeated here; the caller gets false.
            if (!db->is_open()) {
                db.reset();
            }
            return false;
        }
    }
};

namespace {

// Reads columns by position: name, avatar, score, win, device. Each statement whose result is
// passed here must select them in that order. The values are copied out, so the rows outlive the
// result.
std::vector<RankRow> ToRows(const pqxx::result& result) {
    std::vector<RankRow> rows;
    rows.reserve(result.size());
    for (const auto& r : result) {
        rows.push_back(RankRow{r[0].as<std::string>(), r[1].as<std::string>(),
                               r[2].as<std::int64_t>(), r[3].as<std::int64_t>(),
                               r[4].as<std::string>()});
    }
    return rows;
}

}  // namespace

// Builds the store in dependency order: schema, writer, readers, then the group commit that feeds
// the writer. A failure at any of these database steps returns null, and the connections opened so
// far close with the half-built store.
std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url,
                                                   const StoreOptions& options) {
    std::unique_ptr<PostgresStore> store(new PostgresStore());
    store->url_ = url;
    store->writer_ = std::make_unique<Connection>();
    store->writer_->url = url;
    // The schema first, so the statements below can be prepared against it.
    try {
        // A connection of its own, closed at the end of this block. The writer cannot serve here,
        // because its Ensure prepares statements that need the tables to exist.
        pqxx::connection setup(url);
        pqxx::work txn(setup);
        // Several server processes may start at once; serialise their schema set-up.
        txn.exec("SELECT pg_advisory_xact_lock(7311)");
        for (std::size_t i = 0; i < sql::kSchemaCount; ++i) {
            txn.exec(sql::kSchema[i]);
        }
        // The advisory lock ends with the transaction, so a process waiting for it goes on only
        // once these tables are committed.
        txn.commit();
    } catch (const std::exception& e) {
        log::Error("store", "cannot set up PostgreSQL {}: {}", RedactUrl(url), e.what());
        return nullptr;
    }
    if (!store->writer_->Ensure()) {
        return nullptr;
    }
    // At least one reader, even when the option is 0, since every read acquires its connection
    // from the pool.
    const std::size_t readers = std::max<std::size_t>(1, options.readConnections);
    for (std::size_t i = 0; i < readers; ++i) {
        auto reader = std::make_unique<Connection>();
        reader->url = url;
        if (!reader->Ensure()) {
            return nullptr;
        }
        // The pool gets a plain pointer and readers_ owns the object. Moving the unique_ptr, or
        // growing the vector, does not move the Connection itself.
        store->pool_.Add(reader.get());
        store->readers_.push_back(std::move(reader));
    }
    // The callback needs an address that stays valid after the unique_ptr is handed to the caller;
    // the object stays where it is on the heap. The group commit comes last, so no batch can reach
    // WriteBatch before the writer is connected.
    PostgresStore* raw = store.get();
    store->commit_ = std::make_unique<GroupCommit>(
        [raw](const std::vector<ScorePost>& posts) { return raw->WriteBatch(posts); },
        options.maxBatch, options.maxPending);
    log::Info("store", "PostgreSQL database {} ({} readers)", RedactUrl(url), readers);
    return store;
}

PostgresStore::~PostgresStore() {
    Close();
}

// commit_ is still null when Open gives up early and the destructor runs, hence the check.
void PostgresStore::Close() {
    if (commit_) {
        commit_->Close();
    }
}

// Relies on commit_, which every store returned by Open has.
void PostgresStore::Submit(ScorePost post, PostDone done) {
    commit_->Submit(std::move(post), std::move(done));
}

// Turns the batch into array literals, one per column, and sends them in at most two statements.
// The result covers the batch as a whole: true when all of it is committed, false when none of it
// is known to be.
bool PostgresStore::WriteBatch(const std::vector<ScorePost>& posts) {
    const std::vector<MergedPost> merged = MergeByDevice(posts);
    std::array<std::string, 11> columns;
    std::array<std::string, 9> daily;
    // The first value opens the literal and later ones follow a comma: adding 5 and then 7 gives
    // {5,7 and the closing brace is appended after the loop. Text is quoted and escaped, numbers
    // are written bare.
    auto add = [](std::string& out, auto&& value) {
        out.push_back(out.empty() ? '{' : ',');
        if constexpr (std::is_convertible_v<decltype(value), std::string_view>) {
            AppendArrayText(out, value);
        } else {
            out += std::to_string(value);
        }
    };
    for (const MergedPost& m : merged) {
        const ScorePost& p = m.post;
        // A daily run goes to daily_runs alone and leaves the scores table untouched.
        if (p.isDailyRun()) {
            add(daily[0], p.day);
            add(daily[1], p.device);
            add(daily[2], p.name);
            add(daily[3], p.avatar);
            add(daily[4], p.country);
            add(daily[5], p.score);
            add(daily[6], p.receivedAtUs);
            add(daily[7], p.replay);
            add(daily[8], m.updatedAtUs);
            continue;
        }
        // unnest pairs the arrays by position, so every post must add exactly one element to each
        // column of its kind. The index is the parameter number less one: columns[5] is $6, the
        // score.
        add(columns[0], p.table);
        add(columns[1], p.device);
        add(columns[2], p.name);
        add(columns[3], p.avatar);
        add(columns[4], p.country);
        add(columns[5], p.score);
        add(columns[6], p.receivedAtUs);
        add(columns[7], p.win);
        add(columns[8], p.lose);
        add(columns[9], p.fail);
        add(columns[10], m.updatedAtUs);
    }
    // Must be tested before the braces are closed, because afterwards no column is empty. A kind
    // without posts would be left as a lone closing brace, which is not a valid array, so its
    // statement is skipped.
    const bool anyScores = !columns[0].empty();
    const bool anyDaily = !daily[0].empty();
    for (auto& column : columns) {
        column.push_back('}');
    }
    for (auto& column : daily) {
        column.push_back('}');
    }
    // One statement per kind and one transaction for the whole batch.
    return writer_->Run<pqxx::work>("upsert", [&](pqxx::work& txn) {
        if (anyScores) {
            txn.exec_prepared("upsert_batch", columns[0], columns[1], columns[2], columns[3],
                              columns[4], columns[5], columns[6], columns[7], columns[8],
                              columns[9], columns[10]);
        }
        if (anyDaily) {
            txn.exec_prepared("daily_upsert_batch", daily[0], daily[1], daily[2], daily[3],
                              daily[4], daily[5], daily[6], daily[7], daily[8]);
        }
    });
}

// As in the other list reads, nullopt means the database failed, while an empty vector means that
// the table has no rows.
std::optional<std::vector<RankRow>> PostgresStore::WorldTop(std::string_view table, int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.Acquire();
    // A single SELECT needs no BEGIN and COMMIT around it, so nontransaction saves those round
    // trips. If Run fails, rows may be partly set and is ignored.
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = ToRows(txn.exec_prepared("world", std::string(table), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<RankRow>> PostgresStore::CountryTop(std::string_view table,
                                                              std::string_view country, int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = ToRows(
                txn.exec_prepared("country", std::string(table), std::string(country), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

// The same row layout as the world list; only the order in the statement differs.
std::optional<std::vector<RankRow>> PostgresStore::MultiplayerTop(std::string_view table,
                                                                  int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = ToRows(txn.exec_prepared("multiplayer", std::string(table), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<std::string>> PostgresStore::Countries(std::string_view table) {
    std::vector<std::string> out;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            for (const auto& r : txn.exec_prepared("countries", std::string(table))) {
                out.push_back(r[0].as<std::string>());
            }
        })) {
        return std::nullopt;
    }
    return out;
}

// Two levels of optional: the outer one is empty when the read failed, the inner one when the
// device has no row in this table.
std::optional<std::optional<ScoreStore::DeviceRow>> PostgresStore::FindDevice(
    std::string_view table, std::string_view device) {
    std::optional<DeviceRow> row;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            const auto result =
                txn.exec_prepared("device", std::string(table), std::string(device));
            if (!result.empty()) {
                const auto& r = result[0];
                // The statement does not select the device, so the argument fills that field.
                // Country, lose and fail follow at positions 4 to 6.
                row = DeviceRow{
                    RankRow{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::int64_t>(),
                            r[3].as<std::int64_t>(), std::string(device)},
                    r[4].as<std::string>(), r[5].as<std::int64_t>(), r[6].as<std::int64_t>()};
            }
        })) {
        return std::nullopt;
    }
    return row;
}

std::optional<std::vector<RankRow>> PostgresStore::DailyTop(std::string_view day, int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = ToRows(txn.exec_prepared("daily_top", std::string(day), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<ScoreStore::DailyRank> PostgresStore::DailyRankOf(std::string_view day,
                                                                std::string_view device) {
    DailyRank out;
    auto c = pool_.Acquire();
    if (!c->Run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            const auto result =
                txn.exec_prepared("daily_rank", std::string(day), std::string(device));
            // A device without a run that day yields no row, and out keeps its default values.
            // That still counts as a successful read.
            if (!result.empty()) {
                out.rank = result[0][0].as<std::int64_t>();
                out.score = result[0][1].as<std::int64_t>();
            }
        })) {
        return std::nullopt;
    }
    return out;
}

// Runs on a pooled reader and goes through Ensure, so a check can also restore a lost connection.
// It does not exercise writer_.
bool PostgresStore::Healthy() {
    auto c = pool_.Acquire();
    return c->Run<pqxx::nontransaction>("health",
                                        [](pqxx::nontransaction& txn) { txn.exec("SELECT 1"); });
}

}  // namespace vel::leaderboard
