// LoopbackHttp: a tiny HTTP responder on 127.0.0.1 for client tests. One connection at a
// time, each answered with "Connection: close"; every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/HttpClient.hpp"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vel::test {

// Runs a small server thread that takes one connection at a time, parses the request, records it,
// asks the test's handler for a reply and sends that back. The handler runs on the server thread,
// so what it captures must outlive the responder. The record of requests is shared with the test
// thread under a mutex, and an atomic flag ends the waits at shutdown. PollUntil is the other
// half: it drives the client from the test thread while the responder answers.
struct LoopbackRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct LoopbackReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    double delaySeconds = 0;  // wait this long before answering
    bool hang = false;        // never answer (until the responder stops)
};

class LoopbackHttp {
  public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one.
        addr.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is listening and all members are built, since Serve uses
        // them at once.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttp() {
        // The order matters: the flag ends the loops, join waits for the thread, and only then is
        // the socket it polls closed.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    // The thread holds a pointer to this object, so it must stay where it is.
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/";
    }
    [[nodiscard]] std::vector<LoopbackRequest> received() const {
        // Returns a copy, so the caller can read it while the thread adds more.
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms limit brings the loop back to check stop_ even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            Handle(fd);
            ::close(fd);
        }
    }

    // Reads one chunk; false when the peer closed, 2 s passed or the responder stops.
    bool ReadMore(int fd, std::string& buffer) {
        // The 2 s count for each call, so a slow sender gets a new allowance with every chunk.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    }

    void Handle(int fd) {
        std::string buffer;
        size_t headerEnd;
        // The header may arrive in pieces, so reading goes on until the blank line is in. If it
        // never comes, the connection is dropped without a record or a reply.
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadMore(fd, buffer)) return;
        }
        LoopbackRequest req;
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t sp1 = first.find(' ');
        const size_t sp2 = first.find(' ', sp1 + 1);
        req.method = first.substr(0, sp1);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from
        // index 5.
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            // lineEnd points at the line break before the header. On the last line next is npos,
            // which makes the count huge, and substr stops at the end of the text.
            const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                // Header names ignore case, so lower case lets the lookups find them however the
                // client wrote them.
                for (char& c : name) c = static_cast<char>(std::tolower(c));
                size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ') ++v;
                req.headers[name] = line.substr(v);
            }
            lineEnd = next;
        }
        size_t length = 0;
        if (auto it = req.headers.find("content-length"); it != req.headers.end()) {
            length = std::stoul(it->second);
        }
        // The 4 is the blank line's "\r\n\r\n". With the header ending at 100 and a length of 11,
        // it reads until 115 bytes are in; if the peer stops early, the shorter body is kept.
        while (buffer.size() < headerEnd + 4 + length) {
            if (!ReadMore(fd, buffer)) break;
        }
        req.body = buffer.substr(headerEnd + 4, length);
        {
            // Recorded before the handler and any delay, so a test can see a request that is still
            // unanswered. The lock is released before the handler runs.
            std::lock_guard lock(mutex_);
            received_.push_back(req);
        }
        const LoopbackReply reply = handler_(req);
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(reply.delaySeconds * 1000));
        while (!stop_ && (reply.hang || std::chrono::steady_clock::now() < until)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A hanging reply is never sent, but a delayed one that is cut short by the stop still
        // goes out.
        if (stop_ && reply.hang) return;
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                          " X\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body;
        size_t sent = 0;
        while (sent < out.size()) {
            // MSG_NOSIGNAL makes a client that has gone away an error here instead of a SIGPIPE
            // that would end the test process. A send may take only part of the text, hence the
            // loop.
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }

    Handler handler_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<LoopbackRequest> received_;
};

// Polls the client (no engine frames) until `done` holds or `seconds` of real time pass.
template <class Pred>
bool PollUntil(Pred done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // The condition is tested first and again after each Poll, so a result from the last Poll
    // counts even if the deadline has just passed.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HttpClient::System().Poll();
    }
    return true;
}

}  // namespace vel::test
