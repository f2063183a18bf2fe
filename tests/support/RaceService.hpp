// RaceService: the real velmora-race, started by a test on a free loopback port.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vd::test {

class RaceService {
  public:
    // Starts the service; `ok()` is false (with `why()`) when it is not built.
    RaceService();
    ~RaceService();
    RaceService(const RaceService&) = delete;
    RaceService& operator=(const RaceService&) = delete;

    [[nodiscard]] bool ok() const { return pid_ > 0; }
    [[nodiscard]] const std::string& why() const { return why_; }
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Ends the service (as an operator would); its peers are told it shut down.
    void Stop();

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string why_;
};

}  // namespace vd::test
