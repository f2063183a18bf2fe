// LeaderboardServer: start, port discovery from the server's first line, and stop.
#include "support/LeaderboardServer.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace vel::test {

// Starts one server for the whole process on the first call. A failed start is not repeated: later
// calls return null with the same reason.
LeaderboardServer* LeaderboardServer::Shared(std::string& why) {
    static std::unique_ptr<LeaderboardServer> server;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server.reset(new LeaderboardServer());
        // Destroying the object also cleans up after a start that failed halfway, such as a child
        // that never named its port.
        if (!server->Start(failure)) server.reset();
    }
    why = failure;
    return server.get();
}

// Gives the caller a server of its own, which stops when the pointer goes. Returns null and sets
// why if the start fails.
std::unique_ptr<LeaderboardServer> LeaderboardServer::WithDaily(const std::string& dailyFile,
                                                                std::string& why) {
    std::unique_ptr<LeaderboardServer> server(new LeaderboardServer());
    if (!server->Start(why, dailyFile)) server.reset();
    return server;
}

bool LeaderboardServer::Start(std::string& why, const std::string& dailyFile) {
    static int started = 0;
    // The variable, when set, replaces the path in the build tree.
    const char* env = std::getenv("VELMORA_SERVER_BIN");
    const std::string binary =
        env ? env : std::string(VELMORA_BINARY_DIR) + "/src/server/leaderboard/velmora-server";
    if (!std::filesystem::exists(binary)) {
        why = "velmora-server not built at " + binary;
        return false;
    }
    // Process id and counter keep servers apart across processes and within one: vd-lb-4242-0,
    // then vd-lb-4242-1. A directory left by an earlier process with the same id is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("vd-lb-" + std::to_string(::getpid()) + "-" + std::to_string(started++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string config = (dir_ / "server.toml").string();
    {
        // The inner scope closes the file, so the child finds it complete.
        std::ofstream out(config);
        out << "[rate]\ndevice_posts_per_minute = 0\naddress_posts_per_minute = 0\n"
            << "[ads]\nprimary_interstitial = \"" << kAds[0] << "\"\nprimary_video = \"" << kAds[1]
            << "\"\nsecond_interstitial = \"" << kAds[2] << "\"\nsecond_video = \"" << kAds[3]
            << "\"\nfallback_id = \"" << kAds[4] << "\"\n";
    }
    const std::string db = (dir_ / "lb.db").string();

    int out[2];
    if (::pipe(out) != 0) {
        why = "pipe failed";
        return false;
    }
    // If fork fails, the parent carries on with -1: with the write end closed below, the read
    // finds the end of the pipe and the start is reported as failed.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test binary
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        if (dailyFile.empty()) {
            execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(),
                  "--config", config.c_str(), "--threads", "1", "--log-level", "warn",
                  static_cast<char*>(nullptr));
        } else {
            execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(),
                  "--config", config.c_str(), "--daily", dailyFile.c_str(), "--threads", "1",
                  "--log-level", "warn", static_cast<char*>(nullptr));
        }
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // test process; the parent then sees the pipe end.
        _exit(127);
    }
    ::close(out[1]);
    // The server's first line names its port: "velmora-server listening on port N".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 50 ms, so a silent server cannot hold the loop past the 10 second
        // deadline.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // Zero means that the server closed its output, normally because it has ended.
        if (n <= 0) break;
        // One read may bring only part of the line, so pieces are collected until a newline
        // appears.
        line.append(buffer, static_cast<size_t>(n));
    }
    // Kept open: the server must not meet a closed stdout.
    stdout_ = out[0];
    const std::string marker = "listening on port ";
    const size_t at = line.find(marker);
    if (at == std::string::npos) {
        why = "velmora-server did not start: " + line;
        return false;
    }
    // Parsing stops at the first character that is not a digit: "listening on port 40123" gives
    // 40123.
    port_ = std::atoi(line.c_str() + at + marker.size());
    return port_ > 0;
}

LeaderboardServer::~LeaderboardServer() {
    // The check matters: kill with 0 would signal the test's own process group, and with -1 every
    // process it may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Allows 500 rounds of 10 ms, about 5 seconds, for a normal stop.
        for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Zero means still running. If the loop already collected the child, this call returns -1,
        // so SIGKILL never goes to an id that may have been reused.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (stdout_ >= 0) ::close(stdout_);
    // Comes after the child has ended, so nothing writes to the database while its directory is
    // removed.
    std::filesystem::remove_all(dir_);
}

}  // namespace vel::test
