// HTTP/1.1 front end: one Asio event loop per core on a shared SO_REUSEPORT port, with
// hard limits on header and body size, header and idle timeouts, and connection caps.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/leaderboard/Metrics.hpp"
#include "server/leaderboard/ServerSettings.hpp"

namespace vel::leaderboard {

struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string target;  // path and query as sent
    std::string contentType;
    std::string body;
    std::string remoteAddress;
};

struct HttpReply {
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpServer {
  public:
    // `reply` may be called from any thread, exactly once.
    using ReplyFn = std::function<void(HttpReply)>;
    using Handler = std::function<void(HttpRequest, ReplyFn)>;

    HttpServer(const ServerSettings& settings, Metrics& metrics, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds every loop's acceptor to settings.listen and starts the loop threads.
    bool Start(std::string& error);
    [[nodiscard]] std::uint16_t port() const { return port_; }
    // Stops accepting and joins the loops. Queued completions are dropped safely later.
    void Stop();

    // Connection bookkeeping shared by the loops (used by sessions).
    struct Shared;
    struct Tracked;

  private:
    struct Loop;
    const ServerSettings& settings_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::uint16_t port_ = 0;
    bool running_ = false;
};

}  // namespace vel::leaderboard
