// One HTTP request over loopback, for the tests that watch a real server.
#include "support/LoopbackHttp.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>

namespace vel::test {

// An empty result means the connection was refused or nothing came back. A request cut short by a
// failed send still has its reply read.
std::string HttpRequest(int port, const std::string& method, const std::string& path,
                        const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    // Connection: close asks the server to end the stream after its answer, so the receive loop
    // can read until end of stream instead of parsing a length.
    std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (method == "POST")
        req += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    // send may take only part of the data, so each pass resumes at the first unsent byte.
    for (size_t sent = 0; sent < req.size();) {
        const ssize_t n = ::send(fd, req.data() + sent, req.size() - sent, 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return reply;
}

std::string PostForm(int port, const std::string& path, const std::string& body) {
    const std::string reply = HttpRequest(port, "POST", path, body);
    const size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string{} : reply.substr(at + 4);
}

long MetricValue(int port, const std::string& name) {
    const std::string reply = HttpRequest(port, "GET", "/metrics");
    // The newline and the space pin the whole name to the start of a line: "hits" does not match
    // "hits_total 5". Adding 2 to the name's length skips both, and stol stops at a decimal point,
    // so 3.7 gives 3.
    const size_t at = reply.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stol(reply.substr(at + name.size() + 2));
}

std::string FormEscape(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep isalnum defined and the table index non-negative for values above 127. A
    // space (0x20) becomes %20, not a plus.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace vel::test
