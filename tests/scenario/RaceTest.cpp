// Two headless games race each other through a real race service on loopback.
#include "scenario/GameProcess.hpp"
#include "support/RaceService.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

namespace vel::test {
namespace {

// Both players are past the guided first run.
const std::map<std::string, std::string> kRacer = {{"SaveGameGuide", "NO"},
                                                   {"SaveBonusWinFirst", "1"}};

// `lateBy`: seconds before this player taps the online button. Two players who tap at
// the same instant both find no open room and each makes one; a second later the other
// player's room is there to join.
std::string RaceScript(double lateBy) {
    return "until scene == \"Play\" 15\n"
           "frames 10\n"
           "wait " +
           std::to_string(lateBy) +
           "\n"
           "press ButtonOnline\n"
           "until modules.startViewOnline == true && modules.statusGame == 2 30\n"
           "dump\n"
           "until modules.winNow == 1 || modules.loseNow == 1 60\n"
           "wait 0.5\n"
           "dump\n";
}

TEST(Race, TwoGamesMatchStartAndTheFirstCrashLoses) {
    RaceService race;
    if (!race.ok()) GTEST_SKIP() << race.why();
    TempDir a, b;
    SeedPrefs(a, kRacer);
    SeedPrefs(b, kRacer);
    GameRun runA, runB;
    // The bot steers one runner; the other keeps to its lane until it crashes. Both
    // run on the wall clock, as two phones would.
    std::thread first([&] {
        runA = RunGame({"--race", race.address(), "--seed", "5", "--autoplay", "--realtime"},
                       RaceScript(0), a.path());
    });
    GameRun local =
        RunGame({"--race", race.address(), "--seed", "6", "--realtime"}, RaceScript(1.5), b.path());
    first.join();
    runB = local;
    ASSERT_EQ(runA.exitCode, 0) << runA.stderrText;
    ASSERT_EQ(runB.exitCode, 0) << runB.stderrText;
    ASSERT_EQ(runA.dumps.size(), 2u);
    ASSERT_EQ(runB.dumps.size(), 2u);
    // Both runs started with the race.
    for (const GameRun* r : {&runA, &runB}) {
        EXPECT_EQ(r->dumps[0]["modules"]["startViewOnline"], true);
        EXPECT_EQ(r->dumps[0]["modules"]["winNow"], 0) << "nothing is decided at the start";
    }
    const vel::Json& ma = runA.last()["modules"];
    const vel::Json& mb = runB.last()["modules"];
    EXPECT_EQ(mb["loseNow"], 1) << "the runner who crashed loses";
    EXPECT_EQ(mb["winNow"], 0);
    EXPECT_EQ(ma["winNow"], 1) << "and the other wins";
    EXPECT_EQ(ma["loseNow"], 0);
    EXPECT_EQ(ma["totalWin"], 1);
    EXPECT_EQ(mb["totalWin"], 0);
}

// Two race nodes share one Redis room directory; each game enters through its own node.
// The first finds no open room and makes one on node A; the second's quick match on node B
// finds it there and is sent over, and the race runs as on one service.
TEST(Race, TwoGamesRaceThroughTwoNodesSharingOneDirectory) {
    const std::string redis = RaceService::TestRedis();
    if (redis.empty()) GTEST_SKIP() << "no test Redis (scripts/test-redis.sh start)";
    const std::string prefix = "scenario:" + std::to_string(::getpid()) + ":";
    RaceService::Options o;
    o.threads = 2;
    o.redis = redis;
    o.redisPrefix = prefix;
    o.nodeId = "A";
    RaceService nodeA(o);
    o.nodeId = "B";
    RaceService nodeB(o);
    if (!nodeA.ok()) GTEST_SKIP() << nodeA.why();
    ASSERT_TRUE(nodeB.ok()) << nodeB.why();
    TempDir a, b;
    SeedPrefs(a, kRacer);
    SeedPrefs(b, kRacer);
    GameRun runA;
    std::thread first([&] {
        runA = RunGame({"--race", nodeA.address(), "--seed", "5", "--autoplay", "--realtime"},
                       RaceScript(0), a.path());
    });
    GameRun runB = RunGame({"--race", nodeB.address(), "--seed", "6", "--realtime"},
                           RaceScript(1.5), b.path());
    first.join();
    ASSERT_EQ(runA.exitCode, 0) << runA.stderrText;
    ASSERT_EQ(runB.exitCode, 0) << runB.stderrText;
    ASSERT_EQ(runA.dumps.size(), 2u);
    ASSERT_EQ(runB.dumps.size(), 2u);
    for (const GameRun* r : {&runA, &runB})
        EXPECT_EQ(r->dumps[0]["modules"]["startViewOnline"], true);
    EXPECT_EQ(runB.last()["modules"]["loseNow"], 1) << "the runner who crashed loses";
    EXPECT_EQ(runA.last()["modules"]["winNow"], 1) << "and the other wins";
}

}  // namespace
}  // namespace vel::test
