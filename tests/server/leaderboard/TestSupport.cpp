// Shared helpers of the leaderboard tests.
#include "server/leaderboard/TestSupport.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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

#include "server/leaderboard/RankingCache.hpp"

namespace vel::leaderboard::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

TempDir::TempDir() {
    std::random_device rd;
    // The process id keeps parallel test processes apart, and the random number keeps apart
    // several directories within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-lb-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test run.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> Backends() {
    return {"sqlite", "postgresql"};
}

// Callers check `skip` first and the pointer second: a backend that is not available fills `skip`,
// while a null store with `skip` empty is a real failure. `urlOut` is written only once the
// backend has been reached.
std::unique_ptr<ScoreStore> OpenEmptyStore(const std::string& backend, const TempDir& dir,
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
        // Puts the schema into the connection options, so unqualified table names resolve there. A
        // URL without a query gets "?options=-csearch_path%3Dt123_45", one that has a query gets
        // "&options=..."; %3D is the encoded '=' inside the value.
        url = std::string(pg) + (std::string(pg).find('?') == std::string::npos ? "?" : "&") +
              "options=-csearch_path%3D" + schema;
        try {
            pqxx::connection c(pg);
            pqxx::work w(c);
            w.exec("CREATE SCHEMA " + schema);
            // Without the commit the transaction would roll back on destruction, and the store
            // opened below would find no schema.
            w.commit();
        } catch (const std::exception& e) {
            skip = std::string("PostgreSQL at VELMORA_TEST_PG is unreachable: ") + e.what();
            return nullptr;
        }
    }
    if (urlOut != nullptr) {
        *urlOut = url;
    }
    return OpenScoreStore(url, options);
}

// Turns the callback into a blocking call. The callback holds a reference to the local promise,
// which stays valid because get() waits for it. The store must call back exactly once: no call
// blocks the test forever, and a second would throw.
PostStatus SubmitAndWait(ScoreStore& store, ScorePost post) {
    std::promise<PostStatus> done;
    auto result = done.get_future();
    store.Submit(std::move(post), [&done](PostStatus s) { done.set_value(s); });
    return result.get();
}

Response Request(std::uint16_t port, const std::string& method, const std::string& target,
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
    // Sets Content-Length from the body, so it has to follow the body assignment.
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
    // Filled in only after the whole response has been parsed, so a nonzero status comes with a
    // complete body.
    out.status = res.result_int();
    out.body = res.body();
    out.contentType = std::string(res[http::field::content_type]);
    return out;
}

std::string RawExchange(std::uint16_t port, const std::string& bytes) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) {
        return {};
    }
    // A write error does not end the exchange: the server may have answered and closed before
    // taking all the bytes, and that answer is still to be read.
    asio::write(stream.socket(), asio::buffer(bytes), ec);
    std::string out;
    char chunk[4096];
    // Ends normally on the end-of-file error when the server closes; the bound stops a peer that
    // keeps sending after at most 1000 reads of 4096 bytes.
    for (int i = 0; i < 1000; ++i) {
        const std::size_t n = stream.read_some(asio::buffer(chunk), ec);
        out.append(chunk, n);
        if (ec) {
            break;
        }
    }
    return out;
}

// Starts the binary with its stdout on a pipe and waits for the line that names the port. Failures
// do not throw; they leave `port` at 0 for the test to check.
ServerProcess::ServerProcess(std::vector<std::string> args, const std::filesystem::path& log) {
    args.insert(args.begin(), VELMORA_SERVER_BINARY);
    int out[2];
    if (::pipe(out) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out[1], STDOUT_FILENO);
        if (!log.empty()) {
            const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, STDERR_FILENO);
        }
        ::close(out[0]);
        ::close(out[1]);
        // The pointers refer into `args`, which lives until execv replaces the process; execv
        // needs the null entry at the end.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    std::string line;
    // At most 200 rounds of up to 50 ms, so about 10 s for the first full line. A child that exits
    // early closes the pipe, read returns 0 and the wait ends at once.
    for (int i = 0; i < 200 && line.find('\n') == std::string::npos; ++i) {
        pollfd p{stdout_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string marker = "listening on port ";
    const std::size_t at = line.find(marker);
    if (at != std::string::npos) {
        // atoi stops at the first non-digit: "listening on port 40123" followed by a newline gives
        // 40123.
        port = static_cast<std::uint16_t>(std::atoi(line.c_str() + at + marker.size()));
    }
}

ServerProcess::~ServerProcess() {
    // The check matters beyond tidiness: kill with -1 would signal every process this user may
    // signal. Waiting afterwards makes sure the server is gone before the test removes its
    // directory.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (stdout_ >= 0) {
        ::close(stdout_);
    }
}

void ServerFixture::SetUp() {
    settings.threads = 2;
    // Port 0: a free port of our own. A fixed port shared through SO_REUSEPORT would
    // spread connections across test processes running at the same time.
    settings.listen = "127.0.0.1:0";
    settings.basePath = "/lb/";
    settings.devicePostsPerMinute = 0;
    settings.addressPostsPerMinute = 0;
    std::string skip;
    store = OpenEmptyStore(GetParam(), dir, skip);
    if (!skip.empty()) {
        // Returns from SetUp; googletest then leaves out the test body but still runs TearDown,
        // which is why that method checks each pointer.
        GTEST_SKIP() << skip;
    }
    ASSERT_TRUE(store);
    std::string error;
    auto pools = DailyPool::Load(VELMORA_SOURCE_DIR "/data/server/daily.json", error);
    ASSERT_TRUE(pools) << error;
    daily = std::make_unique<DailyPool>(pools);
}

void ServerFixture::Start() {
    if (settings.rankingCacheMs > 0) {
        // From here `store` is the cache, which owns the real store. The service is created
        // afterwards so that it gets the cache, and a test using `store` after Start goes through
        // it too.
        store = std::make_unique<RankingCache>(std::move(store),
                                               std::chrono::milliseconds(settings.rankingCacheMs),
                                               settings.maxListLimit);
    }
    service = std::make_unique<LeaderboardService>(settings, *store, *daily, metrics);
    // A test that wants daily runs proved must therefore fill `pool` before calling Start.
    if (pool) {
        service->setVerifier(pool.get());
    }
    server = std::make_unique<HttpServer>(
        settings, metrics,
        [this](HttpRequest r, HttpServer::ReplyFn reply) { service->Handle(r, std::move(reply)); });
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    port = server->port();
}

void ServerFixture::TearDown() {
    // The server goes first so that no request reaches a closed verifier pool or store.
    if (server) {
        server->Stop();
    }
    if (pool) {
        pool->Close();
    }
    if (store) {
        store->Close();
    }
    server.reset();
}

}  // namespace vel::leaderboard::test
