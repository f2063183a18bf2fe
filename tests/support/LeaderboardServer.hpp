// LeaderboardServer: the real velmora-server, started by the tests on a loopback port.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vel::test {

class LeaderboardServer {
  public:
    // One server for the whole test binary, started on first use; nullptr (with `why`
    // set) when the binary is not built or does not start.
    // It is started without a daily pool flag, so it serves the shipped pools it finds
    // in the game's data folder, as an operator's plain start does.
    static LeaderboardServer* Shared(std::string& why);
    // A server of its own that serves the daily pools of `dailyFile` (empty: no flag).
    static std::unique_ptr<LeaderboardServer> WithDaily(const std::string& dailyFile,
                                                        std::string& why);

    ~LeaderboardServer();
    [[nodiscard]] std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }
    // The ad ids its remote configuration node serves.
    static constexpr const char* kAds[5] = {"pi-7", "pv-7", "si-7", "sv-7", "fb-7"};

  private:
    LeaderboardServer() = default;
    bool Start(std::string& why, const std::string& dailyFile = {});
    pid_t pid_ = -1;
    int port_ = 0;
    int stdout_ = -1;
    std::filesystem::path dir_;
};

}  // namespace vel::test
