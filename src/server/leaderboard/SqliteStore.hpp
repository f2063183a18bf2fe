// SQLite backend of the score store: one WAL file, a writer with group commit, a read pool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/leaderboard/ConnectionPool.hpp"
#include "server/leaderboard/GroupCommit.hpp"
#include "server/leaderboard/ScoreStore.hpp"

// Lets callers use the SQLite store without including sqlite3.h, since the SQLite types are only
// declared here and Connection is defined in the .cpp. Instances come from Open, which returns
// nullptr on failure. Posts go from Submit through commit_ to WriteBatch on writer_, while reads
// borrow a connection from pool_.
struct sqlite3;
struct sqlite3_stmt;

namespace vel::leaderboard {

class SqliteStore final : public ScoreStore {
  public:
    static std::unique_ptr<SqliteStore> Open(const std::string& path, const StoreOptions& options);
    ~SqliteStore() override;

    void Submit(ScorePost post, PostDone done) override;
    std::optional<std::vector<RankRow>> WorldTop(std::string_view table, int limit) override;
    std::optional<std::vector<RankRow>> CountryTop(std::string_view table, std::string_view country,
                                                   int limit) override;
    std::optional<std::vector<RankRow>> MultiplayerTop(std::string_view table, int limit) override;
    std::optional<std::vector<std::string>> Countries(std::string_view table) override;
    std::optional<std::optional<DeviceRow>> FindDevice(std::string_view table,
                                                       std::string_view device) override;
    std::optional<std::vector<RankRow>> DailyTop(std::string_view day, int limit) override;
    std::optional<DailyRank> DailyRankOf(std::string_view day, std::string_view device) override;
    bool Healthy() override;
    void Close() override;

    // One open database with its prepared statements.
    struct Connection;

  private:
    SqliteStore() = default;
    // Runs as the callback of commit_ and is the only user of writer_ once Open has returned.
    bool WriteBatch(const std::vector<ScorePost>& posts);

    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    // Holds plain pointers to connections that readers_ owns.
    ConnectionPool<Connection> pool_;
    // Declared last so that it is destroyed first, while the writer_ its callback uses still
    // exists.
    std::unique_ptr<GroupCommit> commit_;
};

}  // namespace vel::leaderboard
