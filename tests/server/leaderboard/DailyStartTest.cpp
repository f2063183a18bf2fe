// velmora-server's start with its daily pools: found in the game's data folder when no
// file is named, and a start refused with a clear message when the named file is missing.
#include "server/leaderboard/TestSupport.hpp"
#include "support/LeaderboardServer.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora::leaderboard::test {
namespace {

std::uint16_t PortOf(const std::string& base) {
    return static_cast<std::uint16_t>(std::stoi(base.substr(base.rfind(':') + 1)));
}

TEST(DailyStart, WithoutAFileNamedThePoolsComeFromTheGameDataFolder) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vd-daily-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "server");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the server starts and reads it.
    std::ofstream(dir / "server" / "daily.json")
        << R"({"MissionsTovi": {"kind": "mission", "records": [)"
        << R"({"id": "only-one", "item": 2, "count": 3, "reward": 1, "amount": 4}]},)"
        << R"("ChallengeTovi": {"kind": "challenge", "records": []}})";
    ::setenv("VELMORA_DATA_DIR", dir.c_str(), 1);
    std::string why;
    // The empty name stands for no file named, so the server has to look in the folder the
    // variable points to.
    auto server = vel::test::LeaderboardServer::WithDaily("", why);
    ::unsetenv("VELMORA_DATA_DIR");
    ASSERT_TRUE(server) << why;
    const auto port = PortOf(server->base());
    const Response mission = request(port, "POST", "/GetMissions.php", "table=MissionsTovi");
    EXPECT_EQ(mission.status, 200u);
    // With a single mission the same id comes up on any day. The day itself sits between the id
    // and the numbers, so the start and the end of the record are checked separately.
    EXPECT_EQ(mission.body.rfind("only-one;", 0), 0u) << mission.body;
    EXPECT_NE(mission.body.find(";2;3;1;4"), std::string::npos) << mission.body;
    EXPECT_EQ(request(port, "POST", "/GetChallenge.php", "table=ChallengeTovi").body, "null");
    // The server is stopped before its data folder is deleted.
    server.reset();
    std::filesystem::remove_all(dir);
}

TEST(DailyStart, ANamedPoolThatIsMissingStopsTheStart) {
    // popen passes on only the standard output, so the error stream is joined to it to catch the
    // message.
    const std::string command = std::string(VELMORA_BINARY_DIR) +
                                "/src/server/leaderboard/velmora-server --listen 127.0.0.1:0 "
                                "--db :memory: --daily /nonexistent/daily.json 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the process and returns its wait status, not the exit code, which is why
    // the macros below are needed.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    EXPECT_NE(output.find("/nonexistent/daily.json: cannot be read"), std::string::npos) << output;
    // The start must fail before the server announces a port, not after.
    EXPECT_EQ(output.find("listening"), std::string::npos) << output;
}

}  // namespace
}  // namespace velmora::leaderboard::test
