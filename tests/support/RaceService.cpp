// RaceService: spawn on a free UDP port, wait until it answers, stop with SIGTERM.
#include "support/RaceService.hpp"

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace vel::test {
namespace {

// Tries a bind and releases the port at once, so the service can take it afterwards.
bool UdpPortFree(std::uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A run of `n` free UDP ports, starting at a random place so parallel tests rarely meet.
std::uint16_t FreeUdpPorts(int n) {
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The upper bound leaves room for the whole run: with n = 4 the highest base is 59996 and
        // the last port 59999.
        const auto base =
            static_cast<std::uint16_t>(std::uniform_int_distribution<int>(20000, 60000 - n)(rng));
        bool all = true;
        for (int i = 0; i < n && all; ++i) all = UdpPortFree(static_cast<std::uint16_t>(base + i));
        if (all) return base;
    }
    // Bases start at 20000, so 0 can only mean that all 200 attempts failed.
    return 0;
}

}  // namespace

RaceService::RaceService(const Options& options) {
    const char* env = std::getenv("VELMORA_RACE_BIN");
    const std::string binary =
        env ? env : std::string(VELMORA_BINARY_DIR) + "/src/server/race/velmora-race";
    if (!std::filesystem::exists(binary)) {
        why_ = "velmora-race not built at " + binary;
        return;
    }
    port_ = FreeUdpPorts(options.threads);
    if (port_ == 0) {
        why_ = "no free run of UDP ports";
        return;
    }
    std::vector<std::string> args = {
        binary,  "--listen",  "127.0.0.1:" + std::to_string(port_), "--log-level",
        "error", "--threads", std::to_string(options.threads)};
    // The prefix, node id and node lifetime are passed only along with a Redis address; without
    // one they are ignored.
    if (!options.redis.empty()) {
        args.insert(args.end(), {"--redis", options.redis, "--public-host", "127.0.0.1"});
        if (!options.redisPrefix.empty())
            args.insert(args.end(), {"--redis-prefix", options.redisPrefix});
        if (!options.nodeId.empty()) args.insert(args.end(), {"--node-id", options.nodeId});
        if (options.nodeTtlMs > 0)
            args.insert(args.end(), {"--node-ttl-ms", std::to_string(options.nodeTtlMs)});
    }
    // These pointers refer to the strings in args, so args must be complete before this and stay
    // unchanged until execv. The closing null marks the end of the list for execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test binary
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child without running the test binary's
        // exit handlers or flushing its copied output buffers.
        _exit(127);
    }
    if (pid_ < 0) why_ = "fork failed";
    // UDP needs no accept: the client's connect retries until the service binds.
}

// SIGKILL cannot be caught, so the wait may block without a time limit. Setting pid_ to -1 makes
// ok() false and turns a later Stop or destructor into a no-op.
void RaceService::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

void RaceService::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Polls up to 300 times, 10 ms apart, giving the service about three seconds to shut down by
    // itself.
    for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means it is still running and must be killed. If the loop already reaped it, waitpid
    // returns -1 here and no signal goes to a process id that is no longer ours.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

RaceService::~RaceService() {
    Stop();
}

}  // namespace vel::test
