// The game against a real leaderboard server: its best score is posted at the run
// reset and its country's rivals come back.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vel::test {
namespace {

// A plain HTTP form post over loopback, for seeding the server like other players.
std::string Post(int port, const std::string& path, const std::string& body) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    const std::string req = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), 0);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const size_t body0 = reply.find("\r\n\r\n");
    return body0 == std::string::npos ? std::string{} : reply.substr(body0 + 4);
}

TEST(Online, BestScoreIsPostedAndCountryRivalsComeBack) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    const std::string base = server->base();
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    // Three other players: two in Spain (one above our 100, one below), one in France.
    for (const char* p : {"idUser=rival-a&name=Ana&avatar=Null&score=250&country=ES",
                          "idUser=rival-b&name=Beto&avatar=Null&score=90&country=ES",
                          "idUser=rival-c&name=Chloe&avatar=Null&score=400&country=FR"}) {
        ASSERT_EQ(Post(port, "/PostScoreCV.php",
                       std::string("table=useCorvane&") + p + "&win=0&lose=0&fail=0"),
                  "Done");
    }
    TempDir prefs;
    GameRun run = RunGame({"--server", base, "--lang", "Spanish"},
                          "until scene == \"Play\" 15\nuntil modules.fbNameEnemy.0 == \"Ana\" 10\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& m = run.last()["modules"];
    // Spain only, at or above our best of 100: Ana, and our own row (a tie counts).
    EXPECT_EQ(m["fbNameEnemy"], vel::Json::array({"Ana", "Sin nombre"}));
    EXPECT_EQ(m["fbHighScore"], vel::Json::array({250.0, 100.0}));
    // The game's own post arrived with its country and best score.
    const std::string world = Post(port, "/GetScoreCountryCV.php", "table=useCorvane&limit=30&country=ES");
    EXPECT_NE(world.find(";Null;100"), std::string::npos) << world;
}

}  // namespace
}  // namespace vel::test
