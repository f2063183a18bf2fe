// The server over loopback with real HTTP clients, on both backends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>

#include "server/leaderboard/DailyPool.hpp"
#include "server/leaderboard/HttpServer.hpp"
#include "server/leaderboard/LeaderboardService.hpp"
#include "server/leaderboard/RankingCache.hpp"
#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

using test::Request;
using test::Response;

// Starts the real server on a loopback port and talks to it over sockets, then compares replies,
// the store's rows and the metrics counters. Request sends one well-formed request, while
// RawExchange sends exact bytes for broken or pipelined input. Settings must be changed before
// Start, which each test calls itself. The server works on its own threads, so checks that depend
// on a closed connection poll the metrics with a bound. One test uses HttpServer alone, with a
// handler that withholds its answers.
class ServerTest : public test::ServerFixture {
  protected:
    void SetUp() override {
        // The base fixture goes first, so the values below override whatever it set up.
        ServerFixture::SetUp();
        settings.headerTimeout = std::chrono::milliseconds(400);
        settings.idleTimeout = std::chrono::milliseconds(2000);
        settings.ads = {"pi", "pv", "si", "sv", "fid"};
    }

    // The server counts a connection until its own thread has seen it close: wait for that.
    bool WaitForOpenConnections(std::int64_t n) {
        // Waits up to 500 * 10 ms, about five seconds, and returns as soon as the count matches.
        for (int i = 0; i < 500; ++i) {
            if (metrics.openConnections() == n) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "open connections: " << metrics.openConnections() << ", expected " << n;
        return false;
    }

    // A connection from `source` (any 127.x.y.z is this machine): one player's address.
    boost::asio::ip::tcp::socket ConnectFrom(boost::asio::io_context& io,
                                             const std::string& source) {
        namespace asio = boost::asio;
        asio::ip::tcp::socket s(io);
        s.open(asio::ip::tcp::v4());
        // Binding has to come before connect, otherwise the system picks the source address. Port
        // 0 leaves the port to the system.
        s.bind({asio::ip::make_address(source), 0});
        s.connect({asio::ip::make_address("127.0.0.1"), port});
        return s;
    }

    Response Post(const std::string& endpoint, const std::string& body) {
        return Request(port, "POST", "/lb/" + endpoint, body);
    }

    static std::string Score(const std::string& device, const std::string& name, int score,
                             const std::string& country = "DE", const std::string& extra = "") {
        // The fields go in as given, so a name with special characters must already be
        // percent-encoded by the caller.
        return "table=useCorvane&idUser=" + device + "&name=" + name +
               "&avatar=Null&score=" + std::to_string(score) + "&country=" + country +
               "&win=0&lose=0&fail=0" + extra;
    }
};

TEST_P(ServerTest, GameProtocolRoundTrip) {
    Start();
    // An empty ranking is the word "null", not an empty body.
    EXPECT_EQ(Post("GetScoreCountryCV.php", "table=useCorvane&limit=30&country=DE").body, "null");
    EXPECT_EQ(Post("GetDataMultiplayerCV.php", "table=useCorvane&limit=30").body, "null");

    const Response done = Post("PostScoreCV.php", Score("dev-a", "Ann", 120));
    EXPECT_EQ(done.status, 200U);
    EXPECT_EQ(done.body, "Done");
    // The name decodes to "Bo;b", a line feed and "x". Both separators become spaces, giving "Bo b
    // x" in the lists below, and the country "de" is filed under DE.
    EXPECT_EQ(Post("PostScoreCV.php",
                   "table=useCorvane&idUser=dev-b&name=Bo%3Bb%0Ax&avatar=https%3A%2F%2Fi%2Fb.png"
                   "&score=300&country=de&win=2&lose=1&fail=0")
                  .body,
              "Done");
    // The highest score belongs to a French player: it must be absent from the DE list and lead
    // the world list.
    EXPECT_EQ(Post("PostScoreCV.php", Score("dev-c", "Cy", 999, "FR")).body, "Done");

    EXPECT_EQ(Post("GetScoreCountryCV.php", "table=useCorvane&limit=30&country=DE").body,
              "Bo b x;https://i/b.png;300\nAnn;Null;120");
    EXPECT_EQ(Post("GetScoreCountryCV.php", "table=useCorvane&limit=1&country=DE").body,
              "Bo b x;https://i/b.png;300");
    // No country: the world.
    EXPECT_EQ(Post("GetScoreCountryCV.php", "table=useCorvane&limit=30&country=Null").body,
              "Cy;Null;999\nBo b x;https://i/b.png;300\nAnn;Null;120");
    EXPECT_EQ(Post("GetScoreCV.php", "table=useCorvane").body,
              "Cy;Null;999\nBo b x;https://i/b.png;300\nAnn;Null;120");
    // By races won; the wins travel as a fourth field.
    EXPECT_EQ(Post("GetDataMultiplayerCV.php", "table=useCorvane&limit=30").body,
              "Bo b x;https://i/b.png;300;2\nCy;Null;999;0\nAnn;Null;120;0");
    // Reads also answer a GET with a query.
    EXPECT_EQ(Request(port, "GET", "/lb/GetScoreCV.php?table=useCorvane&limit=1").body,
              "Cy;Null;999");

    const Response mission = Post("GetMissions.php", "table=MissionsTovi");
    // Five separators mean six fields in a mission record; a challenge has four separators and
    // five fields.
    EXPECT_EQ(std::count(mission.body.begin(), mission.body.end(), ';'), 5) << mission.body;
    const Response challenge = Post("GetChallenge.php", "table=ChallengeTovi");
    EXPECT_EQ(std::count(challenge.body.begin(), challenge.body.end(), ';'), 4) << challenge.body;
    // Each address answers only its own kind of table.
    EXPECT_EQ(Post("GetMissions.php", "table=ChallengeTovi").status, 400u);
    EXPECT_EQ(Post("GetChallenge.php", "table=MissionsTovi").status, 400u);
}

TEST_P(ServerTest, DailyRecordFollowsTheUtcDay) {
    Start();
    // The clock stands one minute before midnight UTC and is then moved to midnight, so the date
    // change is tested without waiting for a real one.
    service->setClock([] {
        return std::chrono::sys_days(std::chrono::year(2025) / 6 / 1) + std::chrono::hours(23) +
               std::chrono::minutes(59);
    });
    const std::string before = Post("GetMissions.php", "table=MissionsTovi").body;
    EXPECT_NE(before.find(";2025-06-01;"), std::string::npos) << before;
    service->setClock([] { return std::chrono::sys_days(std::chrono::year(2025) / 6 / 2); });
    const std::string after = Post("GetMissions.php", "table=MissionsTovi").body;
    EXPECT_NE(after.find(";2025-06-02;"), std::string::npos) << after;
    // The first field must change with the day as well, not just the date.
    EXPECT_NE(before.substr(0, before.find(';')), after.substr(0, after.find(';')));
}

TEST_P(ServerTest, MalformedRequestsGetAClearStatusAndStoreNothing) {
    Start();
    struct Case {
        const char* method;
        const char* target;
        std::string body;
        unsigned status;
    };
    // Nearly all the posts use device d1, so one lookup after the loop can show whether any of
    // them left a row. A repeated field is refused even when both values are well formed, as with
    // score=5 and score=9.
    const Case cases[] = {
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A", -5), 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A", 1000000000), 400},
        {"POST", "/lb/PostScoreCV.php", "table=useCorvane&idUser=d1&name=A&score=12.5", 400},
        {"POST", "/lb/PostScoreCV.php", "table=useCorvane&idUser=d1&name=A&score=1e3", 400},
        {"POST", "/lb/PostScoreCV.php", "table=useCorvane&idUser=Null&name=A&score=5", 400},
        {"POST", "/lb/PostScoreCV.php", "table=useCorvane&idUser=d1&score=5", 400},
        {"POST", "/lb/PostScoreCV.php", "table=other&idUser=d1&name=A&score=5", 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A", 5, "DEU"), 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "%FF%FE", 5), 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A", 5) + "&win=x", 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A%", 5), 400},
        {"POST", "/lb/PostScoreCV.php", Score("d1", "A", 5) + "&score=9", 400},
        {"GET", "/lb/PostScoreCV.php?x", "", 405},
        {"POST", "/lb/GetScoreCountryCV.php", "table=useCorvane&limit=abc", 400},
        {"POST", "/lb/GetScoreCountryCV.php", "table=useCorvane&limit=0", 400},
        {"POST", "/lb/GetMissions.php", "table=useCorvane", 400},
        {"POST", "/lb/GetChallenge.php", "", 400},
        {"POST", "/lb/Nope.php", "", 404},
        {"POST", "/PostScoreCV.php", Score("d1", "A", 5), 404},
        {"DELETE", "/healthz", "", 405},
    };
    for (const Case& c : cases) {
        const Response r = Request(port, c.method, c.target, c.body);
        EXPECT_EQ(r.status, c.status)
            << c.method << " " << c.target << " " << c.body << " -> " << r.body;
        // "Done" is the reply to a stored post, so no refusal may carry it.
        EXPECT_NE(r.body, "Done");
    }
    // The same fields would be accepted as a form; here the content type alone causes the refusal.
    EXPECT_EQ(
        Request(port, "POST", "/lb/PostScoreCV.php", Score("d1", "A", 5), "multipart/form-data")
            .status,
        415U);
    EXPECT_FALSE(*store->FindDevice("useCorvane", "d1"));
    // The lookup above covers d1 only; an empty world list shows that no other device was stored
    // either.
    EXPECT_EQ(Post("GetScoreCV.php", "table=useCorvane").body, "null");
}

TEST_P(ServerTest, OversizedAndBrokenHttpIsRefused) {
    Start();
    // The padding alone is 9000 bytes, above the 8192 byte header limit of the example settings.
    const std::string bigHeader =
        "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n";
    EXPECT_NE(test::RawExchange(port, bigHeader).find("HTTP/1.1 431"), std::string::npos);

    // Apart from its size this is a valid post, with an extra field of 17000 bytes against a body
    // limit of 16384.
    const std::string body = Score("big", "A", 5) + "&pad=" + std::string(17000, 'a');
    const std::string bigBody =
        "POST /lb/PostScoreCV.php HTTP/1.1\r\nHost: x\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_NE(test::RawExchange(port, bigBody).find("HTTP/1.1 413"), std::string::npos);
    // A chunked body announces no total length, so the limit has to hold while reading. The chunk
    // size 4400 is hexadecimal: 17408 bytes, again above 16384.
    const std::string chunked =
        "POST /lb/PostScoreCV.php HTTP/1.1\r\nHost: x\r\n"
        "Transfer-Encoding: chunked\r\n\r\n4400\r\n" +
        std::string(0x4400, 'a') + "\r\n0\r\n\r\n";
    EXPECT_NE(test::RawExchange(port, chunked).find("HTTP/1.1 413"), std::string::npos);

    EXPECT_NE(test::RawExchange(port, "BLAH\r\n\r\n").find("HTTP/1.1 400"), std::string::npos);
    EXPECT_NE(test::RawExchange(port, "GET / HTTP/1.1\r\nContent-Length: -3\r\n\r\n")
                  .find("HTTP/1.1 400"),
              std::string::npos);
    EXPECT_FALSE(*store->FindDevice("useCorvane", "big"));
    EXPECT_EQ(metrics.rejected(Rejection::headerTooLarge), 1U);
    // One refusal for the announced length and one for the chunked body.
    EXPECT_EQ(metrics.rejected(Rejection::bodyTooLarge), 2U);
    EXPECT_GE(metrics.rejected(Rejection::malformedHttp), 2U);
    // The server still serves.
    EXPECT_EQ(Request(port, "GET", "/healthz").body, "ok");
}

TEST_P(ServerTest, SilentAndSlowConnectionsAreCutAtTheHeaderTimeout) {
    // Far from the header timeout: a silent new connection must not get the idle one.
    settings.idleTimeout = std::chrono::seconds(30);
    Start();
    namespace asio = boost::asio;
    asio::io_context io;
    std::vector<asio::ip::tcp::socket> slow;
    // More of them than event loops: some send half a header and stall, some say nothing.
    for (int i = 0; i < 12; ++i) {
        slow.emplace_back(io);
        slow.back().connect({asio::ip::make_address("127.0.0.1"), port});
        // Connections 0, 3, 6 and 9 say nothing at all; the other eight stop in the middle of the
        // Host header.
        if (i % 3 != 0) {
            asio::write(slow.back(),
                        asio::buffer(std::string("POST /lb/PostScoreCV.php HTTP/1.1\r\nHo")));
        }
    }
    // A normal client from the same address is served at once.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Post("PostScoreCV.php", Score("fast", "F", 9)).body, "Done");
    // The bound is below the 400 ms header timeout, so the post cannot have been waiting for a
    // stalled connection to be cut.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    // After the header timeout the server has closed each of them.
    for (auto& s : slow) {
        boost::system::error_code ec;
        char byte = 0;
        s.read_some(asio::buffer(&byte, 1), ec);  // blocks until the server closes
        // A close may reach the client as an end of stream or as a reset, depending on timing;
        // both count as cut.
        EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
    }
    // The count follows the close on the server's thread: give it a moment (bounded).
    for (int i = 0; i < 100 && metrics.rejected(Rejection::headerTimeout) < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Exactly the twelve stalled ones: the normal client must not be counted as timed out.
    EXPECT_EQ(metrics.rejected(Rejection::headerTimeout), 12U);
}

TEST_P(ServerTest, KeepAliveServesManyRequestsOnOneConnection) {
    Start();
    std::string pipeline;
    for (int i = 0; i < 3; ++i) {
        // Content-Length is the exact size of "table=useCorvane", 6 + 10 = 16 bytes. With any
        // other number the server would look for the next request at the wrong byte.
        pipeline +=
            "POST /lb/GetScoreCV.php HTTP/1.1\r\nHost: x\r\nContent-Length: 16\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\ntable=useCorvane";
    }
    // The last request asks the server to close, which gives the exchange its end.
    pipeline += "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string answer = test::RawExchange(port, pipeline);
    std::size_t count = 0;
    for (std::size_t at = answer.find("HTTP/1.1 200"); at != std::string::npos;
         at = answer.find("HTTP/1.1 200", at + 1)) {
        ++count;
    }
    // Three rankings and one health check, all sent in one go and answered on the same connection.
    EXPECT_EQ(count, 4U) << answer;
}

TEST_P(ServerTest, RateLimitRefusesWith429AndStoresNothing) {
    settings.devicePostsPerMinute = 1;
    // The burst allows two posts at once and the refill is one per minute, so a third post sent
    // right away finds nothing left.
    settings.devicePostBurst = 2;
    Start();
    EXPECT_EQ(Post("PostScoreCV.php", Score("rl", "R", 10)).body, "Done");
    EXPECT_EQ(Post("PostScoreCV.php", Score("rl", "R", 20)).body, "Done");
    // Score, name and country all differ from the stored row, so a partial write would show in the
    // checks below.
    const Response refused = Post("PostScoreCV.php", Score("rl", "Changed", 30, "FR"));
    EXPECT_EQ(refused.status, 429U);
    EXPECT_NE(refused.body, "Done");
    const auto row = store->FindDevice("useCorvane", "rl");
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->row.score, 20);
    EXPECT_EQ((*row)->row.name, "R");
    EXPECT_EQ((*row)->country, "DE");
    // Another device is not affected; malformed posts never spend the allowance.
    EXPECT_EQ(Post("PostScoreCV.php", Score("other", "O", 1)).body, "Done");
    EXPECT_EQ(metrics.rejected(Rejection::rateLimited), 1U);
}

TEST_P(ServerTest, PerAddressRateLimitAndConnectionCaps) {
    // One post uses up the address's allowance for a minute. The second comes from another device,
    // so only the address limit can refuse it.
    settings.addressPostsPerMinute = 1;
    settings.addressPostBurst = 1;
    settings.maxConnectionsPerAddress = 2;
    settings.maxConnections = 3;
    settings.headerTimeout = std::chrono::seconds(10);  // nothing here is cut by a timeout
    Start();
    EXPECT_EQ(Post("PostScoreCV.php", Score("p1", "A", 1)).body, "Done");
    EXPECT_EQ(Post("PostScoreCV.php", Score("p2", "B", 1)).status, 429U);
    EXPECT_FALSE(*store->FindDevice("useCorvane", "p2"));
    // Those clients have hung up; the server learns it on its own threads.
    ASSERT_TRUE(WaitForOpenConnections(0));

    namespace asio = boost::asio;
    asio::io_context io;
    // Two silent connections hold both slots of the carrier address 127.0.0.1 ...
    auto a = ConnectFrom(io, "127.0.0.1");
    // Neither connection sends anything, so both are open but have no request under way, which is
    // what lets the server drop one.
    auto b = ConnectFrom(io, "127.0.0.1");
    ASSERT_TRUE(WaitForOpenConnections(2));
    // ... yet the next player behind it is served: the longest-waiting one made room (which
    // of the two that is depends on which event loop accepted first).
    EXPECT_EQ(Request(port, "GET", "/healthz").status, 200U);
    EXPECT_EQ(metrics.evictions(), 1U);
    // Of a and b one was dropped, and the health check's own connection has closed.
    ASSERT_TRUE(WaitForOpenConnections(1));

    // The total cap full of silent connections from other addresses does not lock out either.
    auto c = ConnectFrom(io, "127.0.0.2");
    // With the one left from before, c and d bring the total to three, the overall cap.
    auto d = ConnectFrom(io, "127.0.0.3");
    ASSERT_TRUE(WaitForOpenConnections(3));
    EXPECT_EQ(Request(port, "GET", "/healthz").status, 200U);
    EXPECT_EQ(metrics.evictions(), 2U);
    EXPECT_EQ(metrics.rejected(Rejection::tooManyConnections), 0U);
    // Three were open, one was dropped and the health check has gone, which leaves two.
    ASSERT_TRUE(WaitForOpenConnections(2));
    a.close();
    b.close();
    c.close();
    d.close();
    // Closing all four on the client side, including those the server dropped, must bring the
    // count back to zero without counting any of them twice.
    ASSERT_TRUE(WaitForOpenConnections(0));
    EXPECT_EQ(Request(port, "GET", "/healthz").status, 200U);
}

// The front end alone, with a handler that holds its answers like a slow commit would.
TEST(HttpServerCaps, ConnectionsBeingAnsweredKeepTheirSlots) {
    ServerSettings settings;
    settings.listen = "127.0.0.1:0";
    settings.threads = 1;
    settings.maxConnections = 3;
    settings.maxConnectionsPerAddress = 2;
    settings.headerTimeout = std::chrono::seconds(10);
    Metrics metrics;
    std::mutex mutex;
    std::vector<HttpServer::ReplyFn> held;
    HttpServer server(settings, metrics, [&](HttpRequest, HttpServer::ReplyFn reply) {
        // The handler runs on the server's thread while the test reads the list from its own, so
        // both take the mutex.
        const std::lock_guard lock(mutex);
        held.push_back(std::move(reply));
    });
    // The held answers keep their connections, whose sockets belong to the server's loops:
    // they go before the server does, on every way out of the test.
    struct DropHeld {
        HttpServer& server;
        std::vector<HttpServer::ReplyFn>& held;
        ~DropHeld() {
            // Stop comes first so that no handler can add to the list while it is being cleared.
            // This object is declared after the server and is therefore destroyed before it.
            server.Stop();
            held.clear();
        }
    } dropHeld{server, held};
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const auto heldCount = [&] {
        const std::lock_guard lock(mutex);
        return held.size();
    };

    namespace asio = boost::asio;
    asio::io_context io;
    std::vector<asio::ip::tcp::socket> busy;
    for (const char* source : {"127.0.0.1", "127.0.0.1", "127.0.0.2"}) {
        busy.emplace_back(io);
        busy.back().open(asio::ip::tcp::v4());
        busy.back().bind({asio::ip::make_address(source), 0});
        busy.back().connect({asio::ip::make_address("127.0.0.1"), server.port()});
        asio::write(busy.back(), asio::buffer(std::string("GET /a HTTP/1.1\r\n\r\n")));
    }
    // The requests arrive on the server's thread; all three must be with the handler before the
    // caps are tried.
    for (int i = 0; i < 500 && heldCount() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(heldCount(), 3U);
    // Every slot is in use by a request under way: the address cap, then the total cap refuse.
    EXPECT_NE(test::RawExchange(server.port(), "GET /b HTTP/1.1\r\n\r\n").find("HTTP/1.1 503"),
              std::string::npos);
    EXPECT_EQ(metrics.rejected(Rejection::tooManyConnectionsPerAddress), 1U);
    asio::ip::tcp::socket other(io);
    other.open(asio::ip::tcp::v4());
    other.bind({asio::ip::make_address("127.0.0.3"), 0});
    other.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    asio::write(other, asio::buffer(std::string("GET /c HTTP/1.1\r\n\r\n")));
    boost::system::error_code ec;
    std::string answer(64, '\0');
    // Shrinks the text to the bytes received. A failed read gives zero and an empty text, which
    // the next check reports.
    answer.resize(other.read_some(asio::buffer(answer), ec));
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0U) << answer;
    EXPECT_EQ(metrics.rejected(Rejection::tooManyConnections), 1U);
    EXPECT_EQ(metrics.evictions(), 0U);
    EXPECT_EQ(heldCount(), 3U) << "no request under way was cut";

    // Answered, they wait for their next request, and then they make room.
    {
        const std::lock_guard lock(mutex);
        // The answered functions stay in the list, so its size remains 3 and the next request
        // makes it 4.
        for (auto& reply : held) {
            reply(HttpReply{200, "text/plain", "ok", {}});
        }
    }
    for (auto& s : busy) {
        // Twelve characters are just the status line up to the code. Reading them shows that each
        // answer has been sent before the next connection is tried.
        std::string head(12, '\0');
        asio::read(s, asio::buffer(head), ec);
        EXPECT_EQ(head, "HTTP/1.1 200");
    }
    // RawExchange below blocks this thread until it has its reply, so another thread has to give
    // the answer.
    std::thread answerer([&] {
        for (int i = 0; i < 500 && heldCount() < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Locked only after the loop, because heldCount takes the same mutex, which cannot be
        // locked twice by one thread. The size is checked again in case the wait ran out.
        const std::lock_guard lock(mutex);
        if (held.size() == 4) {
            held.back()(HttpReply{200, "text/plain", "ok", {}});
        }
    });
    EXPECT_NE(test::RawExchange(server.port(), "GET /d HTTP/1.1\r\nConnection: close\r\n\r\n")
                  .find("HTTP/1.1 200"),
              std::string::npos);
    // The thread uses the list and the mutex, so it has to end before the test does.
    answerer.join();
    EXPECT_EQ(metrics.evictions(), 1U);
}

TEST_P(ServerTest, ConcurrentPostsFromOneDeviceKeepTheBest) {
    Start();
    std::atomic<int> done{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // t * 25 + i runs through 0 to 99 across the threads, so the posts are those of
                // the single loop over k below. The highest value is 981, at k = 99: 99 * 7919 =
                // 783981.
                const int value = (t * 25 + i) * 7919 % 1000;
                if (Post("PostScoreCV.php", Score("one", "P" + std::to_string(t), value)).body ==
                    "Done") {
                    done++;
                }
            }
        });
    }
    for (auto& c : clients) {
        c.join();
    }
    // Every post must be answered "Done": losing a race to another thread is no reason for a
    // refusal.
    EXPECT_EQ(done.load(), 100);
    int best = 0;
    for (int k = 0; k < 100; ++k) {
        best = std::max(best, k * 7919 % 1000);
    }
    const std::string top = Post("GetScoreCV.php", "table=useCorvane").body;
    // The name belongs to whichever thread posted last and cannot be predicted, so the comparison
    // starts at the first semicolon. It runs to the end of the body, so a second row for the
    // device would fail it too.
    EXPECT_EQ(top.substr(top.find(';')), ";Null;" + std::to_string(best)) << top;
}

TEST_P(ServerTest, RemoteConfigHealthAndMetrics) {
    Start();
    const Response ads = Request(port, "GET", "/config/ADS.json");
    EXPECT_EQ(ads.status, 200U);
    EXPECT_EQ(ads.contentType, "application/json");
    // The body is compared as a whole, so the spelling and order of the keys are part of the
    // check, and the five ids must land in the places given by their order in SetUp.
    EXPECT_EQ(ads.body, R"({"fallback":{"id":"fid"},"primary":{"intestetial":"pi","video":"pv"},)"
                        R"("second":{"intestetial":"si","video":"sv"}})");
    EXPECT_EQ(Request(port, "GET", "/healthz").body, "ok");
    Post("PostScoreCV.php", Score("m", "M", 1));
    // A negative score is refused but still counts as a request: two requests, one error and one
    // rejection for invalid input.
    Post("PostScoreCV.php", Score("m", "M", -1));
    const std::string m = Request(port, "GET", "/metrics").body;
    EXPECT_NE(m.find("velmora_requests_total{endpoint=\"post_score\"} 2"), std::string::npos);
    EXPECT_NE(m.find("velmora_request_errors_total{endpoint=\"post_score\"} 1"), std::string::npos);
    // Histogram buckets are cumulative, so the "+Inf" one holds all requests and must equal the
    // request count, refused ones included.
    EXPECT_NE(
        m.find("velmora_request_duration_seconds_bucket{endpoint=\"post_score\",le=\"+Inf\"} 2"),
        std::string::npos);
    EXPECT_NE(m.find("velmora_rejected_total{reason=\"invalid_input\"} 1"), std::string::npos);
}

// Runs headless Chromium on `url` and returns the DOM it built (empty on failure).
std::string dumpDom(const std::string& url, const test::TempDir& dir) {
    // A profile inside the test's own directory keeps the run apart from any browser profile of
    // the user.
    const std::string profile = (dir.path() / "chromium-profile").string();
    std::string command =
        "timeout 60 chromium --headless --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update"
        " --disable-sync --user-data-dir=" +
        profile;
    // Chromium does not start as root with its sandbox on, which is common in containers.
    if (::geteuid() == 0) {
        command += " --no-sandbox";
    }
    // The quotes keep "?" and "=" in the address away from the shell, so the address itself must
    // not contain a single quote. Error output is dropped to leave only the DOM.
    command += " --dump-dom '" + url + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t n = 0;
        // fread returns 0 at the end of the output or on an error; the bytes read so far are kept
        // either way.
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            out.append(chunk, n);
        }
        ::pclose(pipe);
    }
    return out;
}

TEST_P(ServerTest, PageShowsWorldTopAndCountryPickerInABrowser) {
    // Without the browser the page cannot be built, so the test is skipped rather than failed.
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chromium is not on PATH";
    }
    Start();
    // The name decodes to "<b>Bold</b>", markup that a page without escaping would turn into an
    // element.
    ASSERT_EQ(Post("PostScoreCV.php", Score("w1", "%3Cb%3EBold%3C%2Fb%3E", 700, "FR")).body,
              "Done");
    ASSERT_EQ(Post("PostScoreCV.php", Score("w2", "Dana", 500, "DE")).body, "Done");
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    const std::string world = dumpDom(base, dir);
    ASSERT_NE(world.find("<table id=\"ranking\">"), std::string::npos) << world;
    // The name is shown as text: the browser made no <b> element of it.
    EXPECT_NE(world.find("&lt;b&gt;Bold&lt;/b&gt;"), std::string::npos) << world;
    EXPECT_EQ(world.find("<b>Bold"), std::string::npos);
    // 700 points come before 500, so the French player must stand above Dana.
    EXPECT_LT(world.find("Bold"), world.find("Dana"));
    EXPECT_NE(world.find("<option value=\"DE\">DE</option>"), std::string::npos) << world;
    EXPECT_NE(world.find("<option value=\"FR\">FR</option>"), std::string::npos);

    const std::string germany = dumpDom(base + "?country=DE", dir);
    EXPECT_NE(germany.find("<h2 id=\"scope\">DE</h2>"), std::string::npos) << germany;
    EXPECT_NE(germany.find("Dana"), std::string::npos);
    // The French player must vanish from the German page, which shows that the query filters the
    // table and does not just change the heading.
    EXPECT_EQ(germany.find("Bold"), std::string::npos);
    // The browser writes a selected option with an empty attribute value, so the expected text
    // follows its output and not necessarily the page's source.
    EXPECT_NE(germany.find("<option value=\"DE\" selected=\"\">DE</option>"), std::string::npos)
        << germany;
}

// Runs each TEST_P above once per backend name; the HttpServerCaps test has no store and runs
// once.
INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, ::testing::ValuesIn(test::Backends()));

}  // namespace
}  // namespace vel::leaderboard
