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
#include <thread>

namespace vd::test {
namespace {

std::uint16_t FreeUdpPort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace

RaceService::RaceService() {
    const char* env = std::getenv("VELMORA_RACE_BIN");
    const std::string binary =
        env ? env : std::string(VELMORA_BINARY_DIR) + "/src/server/race/velmora-race";
    if (!std::filesystem::exists(binary)) {
        why_ = "velmora-race not built at " + binary;
        return;
    }
    port_ = FreeUdpPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test binary
        execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--log-level", "error",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) why_ = "fork failed";
    // UDP needs no accept: the client's connect retries until the service binds.
}

void RaceService::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

RaceService::~RaceService() {
    Stop();
}

}  // namespace vd::test
