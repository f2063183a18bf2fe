// PostgreSQL backend of the score store: many server processes may share one database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/leaderboard/ConnectionPool.hpp"
#include "server/leaderboard/GroupCommit.hpp"
#include "server/leaderboard/ScoreStore.hpp"

namespace vel::leaderboard {

// Splits the traffic over separate connections: posts pass through Submit to the group commit,
// whose batches WriteBatch sends over writer_, while each read borrows a connection from pool_.
// Open is the only way to get an instance and returns null if the database cannot be set up.
// Members are destroyed in reverse order, so commit_ must stay last: its callback uses writer_.
class PostgresStore final : public ScoreStore {
  public:
    static std::unique_ptr<PostgresStore> Open(const std::string& url, const StoreOptions& options);
    // Defined in the .cpp, where Connection is complete; unique_ptr needs that to delete it.
    ~PostgresStore() override;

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

    // One connection with the statements prepared on it; reconnects after a loss.
    struct Connection;

  private:
    PostgresStore() = default;
    bool WriteBatch(const std::vector<ScorePost>& posts);

    std::string url_;
    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    // Points into readers_, so it is declared after it and destroyed first.
    ConnectionPool<Connection> pool_;
    std::unique_ptr<GroupCommit> commit_;
};

}  // namespace vel::leaderboard
