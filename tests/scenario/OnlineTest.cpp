// The game against a real leaderboard server: its best score is posted at the run
// reset and its country's rivals come back.
#include "scenario/GameProcess.hpp"
#include "support/LeaderboardServer.hpp"
#include "support/LoopbackHttp.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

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
        ASSERT_EQ(PostForm(port, "/PostScoreCV.php",
                           std::string("table=useCorvane&") + p + "&win=0&lose=0&fail=0"),
                  "Done");
    }
    TempDir prefs;
    GameRun run =
        RunGame({"--server", base, "--lang", "Spanish"},
                "until scene == \"Play\" 15\nuntil modules.fbNameEnemy.0 == \"Ana\" 10\ndump\n",
                prefs.path());
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const vel::Json& m = run.last()["modules"];
    // Spain only, at or above our best of 100: Ana, and our own row (a tie counts).
    EXPECT_EQ(m["fbNameEnemy"], vel::Json::array({"Ana", "Sin nombre"}));
    EXPECT_EQ(m["fbHighScore"], vel::Json::array({250.0, 100.0}));
    // The game's own post arrived with its country and best score.
    const std::string world =
        PostForm(port, "/GetScoreCountryCV.php", "table=useCorvane&limit=30&country=ES");
    EXPECT_NE(world.find(";Null;100"), std::string::npos) << world;
}

}  // namespace
}  // namespace vel::test
