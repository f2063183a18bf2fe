// Shared helpers of the leaderboard tests: temp files, backends, a loopback HTTP client.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/leaderboard/ScoreStore.hpp"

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
std::vector<std::string> backends();

// Opens an empty store of `backend`; PostgreSQL takes VELMORA_TEST_PG and starts from an
// empty table. Returns nullptr with `skip` set when the backend is not available.
std::unique_ptr<ScoreStore> openEmptyStore(const std::string& backend, const TempDir& dir,
                                           std::string& skip, std::string* urlOut = nullptr);

// Submits and waits for the commit.
PostStatus submitAndWait(ScoreStore& store, ScorePost post);

struct Response {
    unsigned status = 0;  // 0: no HTTP answer (connection closed or timed out)
    std::string body;
    std::string contentType;
};

// One request on a new connection, with a 5 s limit.
Response request(std::uint16_t port, const std::string& method, const std::string& target,
                 const std::string& body = {},
                 const std::string& contentType = "application/x-www-form-urlencoded");

// Sends raw bytes and returns whatever comes back until the server closes (or 5 s pass).
std::string rawExchange(std::uint16_t port, const std::string& bytes);

}  // namespace vel::leaderboard::test
