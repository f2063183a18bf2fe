// The race ranking from the menu: the room dialog opens on its ranking half and lists the
// players in the server's order (most races won first) with their wins on each row.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"
#include "support/LoopbackHttp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vel::test {
namespace {

TEST(RaceRanking, MenuOpensItWithRowsInServerOrderAndTheirWins) {
    std::string why;
    LeaderboardServer* server = LeaderboardServer::Shared(why);
    if (!server) GTEST_SKIP() << why;
    // Fewer wins but a higher score must still come later.
    for (const char* p :
         {"idUser=rank-a&name=Ada&score=250&win=9", "idUser=rank-b&name=Bo&score=9000&win=2",
          "idUser=rank-c&name=Cy&score=400&win=6"}) {
        ASSERT_EQ(
            PostForm(server->port(), "/PostScoreCV.php",
                     std::string("table=useCorvane&avatar=Null&country=ES&lose=0&fail=0&") + p),
            "Done");
    }
    TempDir prefs;
    GameRun run = RunGame({"--server", server->base()},
                          "until scene == \"Play\" 15\nframes 10\npress ButtonRaceRanking\n"
                          "until ranking.2.name == \"Bo\" 20\ndump\n",
                          prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& d = run.last();
    const auto& shown = d["shown"];
    EXPECT_NE(std::find(shown.begin(), shown.end(), "MessageNetworkBox"), shown.end());
    const vel::Json& rows = d["ranking"];
    ASSERT_GE(rows.size(), 3u) << d.dump();
    const char* names[] = {"Ada", "Cy", "Bo"};
    const char* wins[] = {"9", "6", "2"};
    const char* scores[] = {"250", "400", "9000"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]["index"], std::to_string(i + 1));
        EXPECT_EQ(rows[i]["name"], names[i]);
        EXPECT_EQ(rows[i]["win"], wins[i]);
        EXPECT_EQ(rows[i]["score"], scores[i]);
    }
}

}  // namespace
}  // namespace vel::test
