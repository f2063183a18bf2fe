// The velmora-server binary as an operator starts it: the verifier named in its settings
// proves daily runs; with no verifier to be found it says so at start and takes none.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "server/leaderboard/DailyRunInput.hpp"
#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

// One server process with `args` after the usual ones; stderr goes to `log`.
class Server {
  public:
    // The member order matters: `log` is declared before `process_`, so the path already exists
    // when it is handed to the process. The database and the log both sit in `dir`, so the
    // directory has to outlive this object; the tests declare it first for that.
    Server(const test::TempDir& dir, std::vector<std::string> args)
        : log(dir.path() / "log"), process_(WithUsual(dir, std::move(args)), log) {
        port = process_.port;
    }

    // Reads the file afresh on each call, so it returns what the running process has written up to
    // now; a missing or empty log gives an empty string.
    [[nodiscard]] std::string LogText() const {
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        return text.str();
    }

    std::filesystem::path log;
    std::uint16_t port = 0;

  private:
    // Static because it runs in the constructor's initializer list, before the object is complete.
    static std::vector<std::string> WithUsual(const test::TempDir& dir,
                                              std::vector<std::string> args) {
        std::vector<std::string> all = {
            "--listen", "127.0.0.1:0", "--db", (dir.path() / "lb.db").string(), "--threads", "1"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    test::ServerProcess process_;
};

// Builds the form body without percent-encoding. That works because base64 of letters, digits,
// spaces and hyphens yields neither '+' nor '/'. The form's score is fixed at 77, whatever the
// replay says.
std::string DailyPost(const std::string& replayBase64, const std::string& today) {
    return "id=op-1&name=Op&country=FR&avatar=Null&score=77&date=" + today +
           "&replay=" + replayBase64;
}

TEST(ShippedDailyRun, NamedVerifierProvesRunsFromTheSettingsFile) {
    const test::TempDir dir;
    const auto config = dir.path() / "server.toml";
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the server starts.
    std::ofstream(config) << "[daily_run]\nverifier = \"" VELMORA_TEST_VERIFIER "\"\n"
                          << "verifiers = 2\nverify_timeout_ms = 3000\n";
    Server server(dir, {"--config", config.string()});
    ASSERT_NE(server.port, 0) << server.LogText();
    const std::string today =
        FormatDay(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    // "daily TODAY 77" and "daily TODAY 78" in base64 (the date is 10 characters).
    auto encode = [](const std::string& text) {
        static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        unsigned bits = 0;
        int count = 0;
        for (const unsigned char c : text) {
            // Old bits are never cleared; they shift out at the top, and the mask by 63 keeps the
            // next six. "dai" gives 25, 6, 5, 41, hence "ZGFp".
            bits = (bits << 8) | c;
            count += 8;
            while (count >= 6) {
                count -= 6;
                out.push_back(a[(bits >> count) & 63]);
            }
        }
        // The 19 characters make 152 bits: 25 full groups and 2 bits left, which are shifted up by
        // 4 to form the 26th character.
        if (count > 0) {
            out.push_back(a[(bits << (6 - count)) & 63]);
        }
        return out;  // unpadded, which the server takes too
    };
    const auto base = "/DailyRunPost";
    EXPECT_EQ(
        test::Request(server.port, "POST", base, DailyPost(encode("daily " + today + " 77"), today))
            .body,
        "Done");
    // The replay now says 78 while the form still says 77, so the run must be refused and leave
    // the ranking below untouched.
    EXPECT_EQ(
        test::Request(server.port, "POST", base, DailyPost(encode("daily " + today + " 78"), today))
            .status,
        422U);
    EXPECT_EQ(test::Request(server.port, "POST", "/DailyRunTop", "date=" + today + "&id=op-1").body,
              "Op;Null;77\nrank;1;77");
    const std::string metrics = test::Request(server.port, "GET", "/metrics").body;
    EXPECT_NE(metrics.find("velmora_daily_runs_verified_total 1"), std::string::npos);
    EXPECT_NE(metrics.find("velmora_daily_runs_refused_total{reason=\"mismatch\"} 1"),
              std::string::npos);
}

TEST(ShippedDailyRun, WithoutAVerifierTheServerSaysSoAndTakesNoRuns) {
    const test::TempDir dir;
    const std::string missing = (dir.path() / "no-such-game").string();
    Server server(dir, {"--verifier", missing});
    ASSERT_NE(server.port, 0) << server.LogText();
    // Read once, without waiting, so the check relies on the notice being written before the line
    // that announces the port.
    const std::string log = server.LogText();
    EXPECT_NE(log.find("DailyRunPost is off"), std::string::npos) << log;
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    const std::string today =
        FormatDay(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    EXPECT_EQ(test::Request(server.port, "POST", "/DailyRunPost", DailyPost("QUJD", today)).status,
              503U);
    // The rest of the server runs as usual.
    EXPECT_EQ(test::Request(server.port, "POST", "/DailyRunTop", "date=" + today + "&id=x").body,
              "rank;0;0");
}

}  // namespace
}  // namespace vel::leaderboard
