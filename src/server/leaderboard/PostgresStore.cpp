// PostgreSQL backend of the score store (libpqxx).
#include "server/leaderboard/PostgresStore.hpp"

#include <algorithm>

#include <pqxx/pqxx>

#include "server/leaderboard/Log.hpp"

namespace velmora::leaderboard {

struct PostgresStore::Connection {
    std::string url;
    std::unique_ptr<pqxx::connection> db;

    // Opens the connection when it is missing or was lost; false when that fails.
    bool ensure() {
        if (db && db->is_open()) {
            return true;
        }
        try {
            db = std::make_unique<pqxx::connection>(url);
            db->prepare("upsert", sql::kUpsert);
            db->prepare("world", sql::kWorldTop);
            db->prepare("country", sql::kCountryTop);
            db->prepare("multiplayer", sql::kMultiplayerTop);
            db->prepare("countries", sql::kCountries);
            db->prepare("device", sql::kFindDevice);
            return true;
        } catch (const std::exception& e) {
            logArea("store")->error("cannot connect to PostgreSQL {}: {}", redactUrl(url),
                                    e.what());
            db.reset();
            return false;
        }
    }

    // Runs `body` in a transaction of type T; drops the connection after a failure so the
    // next use reconnects.
    template <typename T, typename Body>
    bool run(const char* what, Body&& body) {
        if (!ensure()) {
            return false;
        }
        try {
            T txn(*db);
            body(txn);
            txn.commit();
            return true;
        } catch (const std::exception& e) {
            logArea("store")->error("PostgreSQL {}: {}", what, e.what());
            if (!db->is_open()) {
                db.reset();
            }
            return false;
        }
    }
};

namespace {

std::vector<RankRow> toRows(const pqxx::result& result) {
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

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url,
                                                   const StoreOptions& options) {
    std::unique_ptr<PostgresStore> store(new PostgresStore());
    store->url_ = url;
    store->writer_ = std::make_unique<Connection>();
    store->writer_->url = url;
    // The schema first, so the statements below can be prepared against it.
    try {
        pqxx::connection setup(url);
        pqxx::work txn(setup);
        // Several server processes may start at once; serialise their schema set-up.
        txn.exec("SELECT pg_advisory_xact_lock(7311)");
        for (std::size_t i = 0; i < sql::kSchemaCount; ++i) {
            txn.exec(sql::kSchema[i]);
        }
        txn.commit();
    } catch (const std::exception& e) {
        logArea("store")->error("cannot set up PostgreSQL {}: {}", redactUrl(url), e.what());
        return nullptr;
    }
    if (!store->writer_->ensure()) {
        return nullptr;
    }
    const std::size_t readers = std::max<std::size_t>(1, options.readConnections);
    for (std::size_t i = 0; i < readers; ++i) {
        auto reader = std::make_unique<Connection>();
        reader->url = url;
        if (!reader->ensure()) {
            return nullptr;
        }
        store->pool_.add(reader.get());
        store->readers_.push_back(std::move(reader));
    }
    PostgresStore* raw = store.get();
    store->commit_ = std::make_unique<GroupCommit>(
        [raw](const std::vector<ScorePost>& posts) { return raw->writeBatch(posts); },
        options.maxBatch, options.maxPending);
    logArea("store")->info("PostgreSQL database {} ({} readers)", redactUrl(url), readers);
    return store;
}

PostgresStore::~PostgresStore() {
    close();
}

void PostgresStore::close() {
    if (commit_) {
        commit_->close();
    }
}

void PostgresStore::submit(ScorePost post, PostDone done) {
    commit_->submit(std::move(post), std::move(done));
}

bool PostgresStore::writeBatch(const std::vector<ScorePost>& posts) {
    // Rows are locked in one order by every server process, so two batches sharing
    // devices cannot deadlock; the stable sort keeps one device's posts in arrival order.
    std::vector<const ScorePost*> ordered;
    ordered.reserve(posts.size());
    for (const auto& p : posts) {
        ordered.push_back(&p);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const ScorePost* a, const ScorePost* b) {
        return std::tie(a->table, a->device) < std::tie(b->table, b->device);
    });
    return writer_->run<pqxx::work>("upsert", [&](pqxx::work& txn) {
        for (const ScorePost* p : ordered) {
            txn.exec_prepared("upsert", p->table, p->device, p->name, p->avatar, p->country,
                              p->score, p->receivedAtUs, p->win, p->lose, p->fail);
        }
    });
}

std::optional<std::vector<RankRow>> PostgresStore::worldTop(std::string_view table, int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.acquire();
    if (!c->run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = toRows(txn.exec_prepared("world", std::string(table), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<RankRow>> PostgresStore::countryTop(std::string_view table,
                                                              std::string_view country, int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.acquire();
    if (!c->run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = toRows(
                txn.exec_prepared("country", std::string(table), std::string(country), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<RankRow>> PostgresStore::multiplayerTop(std::string_view table,
                                                                  int limit) {
    std::vector<RankRow> rows;
    auto c = pool_.acquire();
    if (!c->run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            rows = toRows(txn.exec_prepared("multiplayer", std::string(table), limit));
        })) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<std::string>> PostgresStore::countries(std::string_view table) {
    std::vector<std::string> out;
    auto c = pool_.acquire();
    if (!c->run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            for (const auto& r : txn.exec_prepared("countries", std::string(table))) {
                out.push_back(r[0].as<std::string>());
            }
        })) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::optional<ScoreStore::DeviceRow>> PostgresStore::findDevice(
    std::string_view table, std::string_view device) {
    std::optional<DeviceRow> row;
    auto c = pool_.acquire();
    if (!c->run<pqxx::nontransaction>("read", [&](pqxx::nontransaction& txn) {
            const auto result =
                txn.exec_prepared("device", std::string(table), std::string(device));
            if (!result.empty()) {
                const auto& r = result[0];
                row = DeviceRow{RankRow{r[0].as<std::string>(), r[1].as<std::string>(),
                                        r[2].as<std::int64_t>(), r[3].as<std::int64_t>(),
                                        std::string(device)},
                                r[4].as<std::string>(), r[5].as<std::int64_t>(),
                                r[6].as<std::int64_t>()};
            }
        })) {
        return std::nullopt;
    }
    return row;
}

bool PostgresStore::healthy() {
    auto c = pool_.acquire();
    return c->run<pqxx::nontransaction>("health",
                                        [](pqxx::nontransaction& txn) { txn.exec("SELECT 1"); });
}

}  // namespace velmora::leaderboard
