// Settings file loading and validation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "server/race/RaceServiceConfig.hpp"

using namespace vel::race;

namespace {
// The file is named after the running test, so two tests do not share one, but a second call
// within a test overwrites the first. Load each file before writing the next.
std::string WriteTemp(const std::string& text) {
    std::string path = ::testing::TempDir() + "race_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".toml";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned.
    std::ofstream(path) << text;
    return path;
}
}  // namespace

TEST(RaceServiceConfig, FileOverridesDefaultsAndErrorsNameTheFile) {
    RaceServiceConfig c;
    auto path =
        WriteTemp("listen = \"127.0.0.1:9100\"\nidle_timeout_ms = 1234\nloss_rate = 0.25\n");
    // No value means success; an error would come back as text.
    EXPECT_EQ(LoadConfigFile(path, c), std::nullopt);
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, 9100);
    EXPECT_EQ(c.idleTimeoutMs, 1234u);
    EXPECT_DOUBLE_EQ(c.lossRate, 0.25);
    EXPECT_EQ(ValidateConfig(c), std::nullopt);

    // An address without a port, a negative count, text where a number belongs, and broken syntax.
    for (const char* bad :
         {"listen = \"nowhere\"", "max_peers = -1", "idle_timeout_ms = \"x\"", "= broken"}) {
        RaceServiceConfig d;
        auto p = WriteTemp(bad);
        auto err = LoadConfigFile(p, d);
        ASSERT_TRUE(err) << bad;
        EXPECT_NE(err->find(p), std::string::npos) << *err;
    }
    RaceServiceConfig e;
    // A rate of 0.25 passed above; 1.0 is already out of range.
    e.lossRate = 1.0;
    EXPECT_TRUE(ValidateConfig(e));
}

TEST(RaceServiceConfig, LoopsAndTheRedisDirectoryAreChecked) {
    RaceServiceConfig c;
    auto path = WriteTemp(
        "listen = \"0.0.0.0:7790\"\nthreads = 4\nredis = \"10.0.0.5:6379\"\n"
        "public_host = \"race1.example.org\"\nnode_id = \"eu-1\"\nnode_ttl_ms = 2000\n");
    ASSERT_EQ(LoadConfigFile(path, c), std::nullopt);
    EXPECT_EQ(c.EffectiveThreads(), 4u);
    EXPECT_EQ(c.redis, "10.0.0.5:6379");
    EXPECT_EQ(c.publicHost, "race1.example.org");
    EXPECT_EQ(c.nodeId, "eu-1");
    EXPECT_EQ(c.nodeTtlMs, 2000u);
    // The starting point must be valid, or the cases below could fail for a reason other than
    // their own change.
    EXPECT_EQ(ValidateConfig(c), std::nullopt);
    EXPECT_GE(RaceServiceConfig{}.EffectiveThreads(), 1u) << "0 means one loop per core";

    struct Case {
        std::function<void(RaceServiceConfig&)> change;
        std::string error;
    };
    // With four threads the service needs four ports in a row, so starting at 65533 the last would
    // be 65536, one too many.
    const std::vector<Case> cases = {
        {[](auto& d) { d.port = 65533; }, "run past 65535"},  // 65533..65536
        {[](auto& d) { d.redis = "nohost"; }, "redis must be"},
        {[](auto& d) { d.publicHost.clear(); }, "public_host must be set"},
        {[](auto& d) { d.nodeTtlMs = 100; }, "node_ttl_ms"},
        {[](auto& d) { d.nodeId = std::string(41, 'x'); }, "node_id"},
    };
    for (const auto& k : cases) {
        // A fresh copy each time, so that only one setting is wrong and the error can be tied to
        // it.
        RaceServiceConfig d = c;
        k.change(d);
        auto err = ValidateConfig(d);
        ASSERT_TRUE(err) << k.error;
        // Looks for a part of the message only; the rest of the wording may change.
        EXPECT_NE(err->find(k.error), std::string::npos) << *err;
    }
}
