// RaceService: the real velmora-race, started by a test on free loopback ports.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vel::test {

class RaceService {
  public:
    struct Options {
        int threads = 1;          // event loops, on ports port()..port()+threads-1
        std::string redis;        // shared room directory "HOST:PORT"; empty: on its own
        std::string redisPrefix;  // keys of this test's nodes
        std::string nodeId;
        int nodeTtlMs = 0;  // 0: the service's default
    };

    // Starts the service; `ok()` is false (with `why()`) when it is not built.
    RaceService() : RaceService(Options{}) {}
    explicit RaceService(const Options& options);
    ~RaceService();
    RaceService(const RaceService&) = delete;
    RaceService& operator=(const RaceService&) = delete;

    [[nodiscard]] bool ok() const { return pid_ > 0; }
    [[nodiscard]] const std::string& why() const { return why_; }
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] pid_t pid() const { return pid_; }
    // Ends the service (as an operator would); its peers are told it shut down.
    void Stop();
    // Ends it as a crash or a lost machine would: no goodbye, no directory clean-up.
    void Kill();

    // The Redis of the test run (scripts/test-redis.sh sets VELMORA_TEST_REDIS), or empty.
    static std::string TestRedis() {
        const char* v = std::getenv("VELMORA_TEST_REDIS");
        return v ? v : "";
    }

  private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string why_;
};

}  // namespace vel::test
