// The race ranking from the menu: the room dialog opens on its ranking half and lists the
// players in the server's order (most races won first) with their wins on each row.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace vel::test {
namespace {

// Sends one form POST to the loopback interface and returns only the reply's body. The status line
// is not checked, and a failed connect or a reply without a complete header gives an empty string,
// so a caller comparing with "Done" fails in either case.
std::string Post(const std::string& base, const std::string& path, const std::string& body) {
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    // The slash is added here, so `path` comes without one. "Connection: close" asks the server to
    // hang up after replying, which is what ends the read loop below.
    const std::string req = "POST /" + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), 0);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string{} : reply.substr(at + 4);
}

TEST(RaceRanking, MenuOpensItWithRowsInServerOrderAndTheirWins) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    // Fewer wins but a higher score must still come later.
    for (const char* p :
         {"idUser=rank-a&name=Ada&score=250&win=9", "idUser=rank-b&name=Bo&score=9000&win=2",
          "idUser=rank-c&name=Cy&score=400&win=6"}) {
        ASSERT_EQ(Post(server->base(), "PostScoreCV.php",
                       std::string("table=useCorvane&avatar=Null&country=ES&lose=0&fail=0&") + p),
                  "Done");
    }
    TempDir prefs;
    // Rows count from 0, so `ranking.2` is the third one; waiting for Bo there keeps the dump from
    // being taken before the list has arrived.
    GameRun run = RunGame({"--server", server->base()},
                          "until scene == \"Play\" 15\nframes 10\npress ButtonRaceRanking\n"
                          "until ranking.2.name == \"Bo\" 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& d = run.last();
    const auto& shown = d["shown"];
    EXPECT_NE(std::find(shown.begin(), shown.end(), "MessageNetworkBox"), shown.end());
    const vel::Json& rows = d["ranking"];
    // Stops the test before the loop indexes rows that are not there.
    ASSERT_GE(rows.size(), 3u) << d.dump();
    // Expected order by wins, 9, 6, 2; sorting by score would give exactly the reverse, Bo, Cy,
    // Ada.
    const char* names[] = {"Ada", "Cy", "Bo"};
    const char* wins[] = {"9", "6", "2"};
    const char* scores[] = {"250", "400", "9000"};
    for (size_t i = 0; i < 3; ++i) {
        // The shown place counts from 1 and is text, like the wins and scores.
        EXPECT_EQ(rows[i]["index"], std::to_string(i + 1));
        EXPECT_EQ(rows[i]["name"], names[i]);
        EXPECT_EQ(rows[i]["win"], wins[i]);
        EXPECT_EQ(rows[i]["score"], scores[i]);
    }
}

}  // namespace
}  // namespace vel::test
