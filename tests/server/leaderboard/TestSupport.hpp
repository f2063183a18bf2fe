// Shared helpers of the leaderboard tests: temp files, backends, a loopback HTTP client.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/leaderboard/DailyPool.hpp"
#include "server/leaderboard/HttpServer.hpp"
#include "server/leaderboard/LeaderboardService.hpp"
#include "server/leaderboard/Metrics.hpp"
#include "server/leaderboard/ScoreStore.hpp"
#include "server/leaderboard/ServerSettings.hpp"
#include "server/leaderboard/VerifierPool.hpp"

namespace vel::leaderboard::test {

// A fresh directory removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// "sqlite" or "postgresql": the backends every storage and endpoint test runs against.
std::vector<std::string> Backends();

// Opens an empty store of `backend`; PostgreSQL takes VELMORA_TEST_PG and starts from an
// empty table. Returns nullptr with `skip` set when the backend is not available.
std::unique_ptr<ScoreStore> OpenEmptyStore(const std::string& backend, const TempDir& dir,
                                           std::string& skip, std::string* urlOut = nullptr);

// Submits and waits for the commit.
PostStatus SubmitAndWait(ScoreStore& store, ScorePost post);

struct Response {
    unsigned status = 0;  // 0: no HTTP answer (connection closed or timed out)
    std::string body;
    std::string contentType;
};

// One request on a new connection, with a 5 s limit.
Response Request(std::uint16_t port, const std::string& method, const std::string& target,
                 const std::string& body = {},
                 const std::string& contentType = "application/x-www-form-urlencoded");

// Sends raw bytes and returns whatever comes back until the server closes (or 5 s pass).
std::string RawExchange(std::uint16_t port, const std::string& bytes);

// One velmora-server process, started with `args` after the binary and stopped at the end of
// the test; its port comes from its first line. Its stderr goes to `log` when one is named.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> args, const std::filesystem::path& log = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port = 0;  // 0: it did not start

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// The server in this process on a free loopback port, over an empty store of the test's
// backend and the shipped daily pools. SetUp opens them (the test is skipped when the backend
// is not there); the test adjusts `settings` and calls Start; TearDown stops the server, then
// the verifiers, then the store.
class ServerFixture : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Serves `store` through the ranking cache, as the server binary does, and daily runs
    // through `pool` when the test made one.
    void Start();

    ServerSettings settings;
    TempDir dir;
    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<DailyPool> daily;
    Metrics metrics;
    std::unique_ptr<VerifierPool> pool;
    std::unique_ptr<LeaderboardService> service;
    std::unique_ptr<HttpServer> server;
    std::uint16_t port = 0;
};

}  // namespace vel::leaderboard::test
