// Shared helpers of the leaderboard tests.
#include "server/leaderboard/TestSupport.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <random>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <pqxx/pqxx>

namespace vel::leaderboard::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-lb-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> backends() {
    return {"sqlite", "postgresql"};
}

std::unique_ptr<ScoreStore> openEmptyStore(const std::string& backend, const TempDir& dir,
                                           std::string& skip, std::string* urlOut) {
    StoreOptions options;
    options.readConnections = 2;
    std::string url;
    if (backend == "sqlite") {
        url = (dir.path() / "scores.db").string();
    } else {
        const char* pg = std::getenv("VELMORA_TEST_PG");
        if (pg == nullptr || *pg == '\0') {
            skip =
                "VELMORA_TEST_PG is not set (start a cluster with scripts/test-postgres.sh start)";
            return nullptr;
        }
        // A schema of its own per test, so tests may run in parallel on one cluster.
        const std::string schema = "t" + std::to_string(::getpid()) + "_" +
                                   std::to_string(std::random_device{}() % 1000000);
        url = std::string(pg) + (std::string(pg).find('?') == std::string::npos ? "?" : "&") +
              "options=-csearch_path%3D" + schema;
        try {
            pqxx::connection c(pg);
            pqxx::work w(c);
            w.exec("CREATE SCHEMA " + schema);
            w.commit();
        } catch (const std::exception& e) {
            skip = std::string("PostgreSQL at VELMORA_TEST_PG is unreachable: ") + e.what();
            return nullptr;
        }
    }
    if (urlOut != nullptr) {
        *urlOut = url;
    }
    return openScoreStore(url, options);
}

PostStatus submitAndWait(ScoreStore& store, ScorePost post) {
    std::promise<PostStatus> done;
    auto result = done.get_future();
    store.submit(std::move(post), [&done](PostStatus s) { done.set_value(s); });
    return result.get();
}

Response request(std::uint16_t port, const std::string& method, const std::string& target,
                 const std::string& body, const std::string& contentType) {
    Response out;
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) {
        return out;
    }
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty() || method == "POST") {
        req.set(http::field::content_type, contentType);
        req.body() = body;
    }
    req.prepare_payload();
    http::write(stream, req, ec);
    if (ec) {
        return out;
    }
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec) {
        return out;
    }
    out.status = res.result_int();
    out.body = res.body();
    out.contentType = std::string(res[http::field::content_type]);
    return out;
}

std::string rawExchange(std::uint16_t port, const std::string& bytes) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) {
        return {};
    }
    asio::write(stream.socket(), asio::buffer(bytes), ec);
    std::string out;
    char chunk[4096];
    for (int i = 0; i < 1000; ++i) {
        const std::size_t n = stream.read_some(asio::buffer(chunk), ec);
        out.append(chunk, n);
        if (ec) {
            break;
        }
    }
    return out;
}

}  // namespace vel::leaderboard::test
