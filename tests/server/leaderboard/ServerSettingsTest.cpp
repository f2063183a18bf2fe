// The operator's TOML settings: the shipped example loads; bad values name file and key.
#include <gtest/gtest.h>

#include <fstream>

#include "server/leaderboard/ServerSettings.hpp"
#include "server/leaderboard/TestSupport.hpp"

namespace vel::leaderboard {
namespace {

// Loads TOML files through LoadSettingsFile, which fills a ServerSettings or returns false with a
// message. The first test reads the shipped example, the second writes one faulty file at a time
// and looks for the offending key in the error.
TEST(ServerSettings, ExampleFileLoadsWithItsDefaults) {
    ServerSettings s;
    std::string error;
    ASSERT_TRUE(LoadSettingsFile(VELMORA_SOURCE_DIR "/data/server/server.example.toml", s, error))
        << error;
    EXPECT_EQ(s.headerLimit, 8192U);
    EXPECT_EQ(s.bodyLimit, 16384U);
    EXPECT_EQ(s.sqliteSynchronous, "FULL");
    EXPECT_EQ(s.tables, std::vector<std::string>{"useCorvane"});
    EXPECT_EQ(s.verifyTimeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(s.maxReplayBytes, 65536U);
    EXPECT_EQ(s.dailyRunQueue, 64U);
    EXPECT_EQ(s.dailyRunVerifiers, 0U);
    EXPECT_TRUE(s.dailyRunVerifier.empty());
}

TEST(ServerSettings, BadValuesAreRefusedWithTheirKey) {
    const test::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"[limits]\nheader_bytes = \"big\"\n", "limits.header_bytes"},
        {"[rate]\ndevice_posts_per_minute = -1\n", "rate.device_posts_per_minute"},
        {"tables = []\n", "tables"},
        {"listen = 8080\n", "listen"},
        {"[ads\n", "server.toml"},
        {"[daily_run]\nverify_timeout_ms = 0\n", "daily_run.verify_timeout_ms"},
        {"[daily_run]\nverifier = 1\n", "daily_run.verifier"},
    };
    // Each text has one fault: a wrong type, a value out of range or an empty list. "[ads" does
    // not parse at all, so there is no key to name and the file name is expected instead.
    for (const auto& [text, key] : cases) {
        const auto path = dir.path() / "server.toml";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is loaded.
        std::ofstream(path) << text;
        ServerSettings s;
        std::string error;
        EXPECT_FALSE(LoadSettingsFile(path.string(), s, error)) << text;
        EXPECT_NE(error.find(key), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vel::leaderboard
