// Settings file loading and validation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "server/race/RaceServiceConfig.hpp"

using namespace vel::race;

namespace {
// Each call within one test writes to the same path, because the name comes from the test. A file
// has to be loaded before the next one is written.
std::string WriteTemp(const std::string& text) {
    std::string path = ::testing::TempDir() + "race_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".toml";
    // The unnamed stream closes at the end of the statement, so a reader finds the whole text.
    std::ofstream(path) << text;
    return path;
}
}  // namespace

TEST(RaceServiceConfig, FileOverridesDefaultsAndErrorsNameTheFile) {
    RaceServiceConfig c;
    auto path =
        WriteTemp("listen = \"127.0.0.1:9100\"\nidle_timeout_ms = 1234\nloss_rate = 0.25\n");
    EXPECT_EQ(LoadConfigFile(path, c), std::nullopt);
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, 9100);
    EXPECT_EQ(c.idleTimeoutMs, 1234u);
    EXPECT_DOUBLE_EQ(c.lossRate, 0.25);
    EXPECT_EQ(ValidateConfig(c), std::nullopt);

    for (const char* bad :
         {"listen = \"nowhere\"", "max_peers = -1", "idle_timeout_ms = \"x\"", "= broken"}) {
        // Fresh settings for each bad file, so nothing carries over from the one before.
        RaceServiceConfig d;
        auto p = WriteTemp(bad);
        auto err = LoadConfigFile(p, d);
        ASSERT_TRUE(err) << bad;
        // The message has to contain the path of the rejected file.
        EXPECT_NE(err->find(p), std::string::npos) << *err;
    }
    RaceServiceConfig e;
    e.lossRate = 1.0;
    EXPECT_TRUE(ValidateConfig(e));
}
