// The preference store: values, flushes, an unreadable file kept aside, and kills
// in the middle of a flush.
#include "platform/io/PrefsStore.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Checks that saved values come back after a reopen, that a broken file is set aside, and that a
// killed writer leaves a whole store. PrefsStore is used through static calls, so one store is
// shared by the process; the fixture gives each test its own directory and closes the store before
// deleting it. The kill test forks a writer and reopens the same directory in the parent after
// each kill.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmora-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        PrefsStore::Close();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(PrefsStoreTest, ValuesSurviveAReopen) {
    ASSERT_TRUE(PrefsStore::Open(dir));
    PrefsStore::SetString("SaveCoin", "120");
    PrefsStore::SetInt("SaveTotalUseGame", 3);
    PrefsStore::SetString("Name", "Zarod ü");
    // The key exists but holds a text, so GetInt hands back the caller's fallback, -1, and does
    // not parse "120".
    EXPECT_EQ(PrefsStore::GetInt("SaveCoin", -1), -1) << "a text is not an integer";
    EXPECT_EQ(PrefsStore::GetString("SaveTotalUseGame", "none"), "none");
    ASSERT_TRUE(PrefsStore::Save());
    PrefsStore::Close();
    ASSERT_TRUE(PrefsStore::Open(dir));
    EXPECT_EQ(PrefsStore::GetString("SaveCoin"), "120");
    EXPECT_EQ(PrefsStore::GetInt("SaveTotalUseGame"), 3);
    EXPECT_EQ(PrefsStore::GetString("Name"), "Zarod ü");
    PrefsStore::DeleteKey("SaveCoin");
    EXPECT_FALSE(PrefsStore::HasKey("SaveCoin"));
    PrefsStore::DeleteAll();
    EXPECT_TRUE(PrefsStore::Entries().empty());
}

TEST_F(PrefsStoreTest, UnreadableFileIsKeptAside) {
    fs::create_directories(dir);
    const std::string broken = "{\"SaveCoin\": \"12";  // cut off mid-write by hand
    std::ofstream(dir / "prefs.json") << broken;
    ASSERT_TRUE(PrefsStore::Open(dir));
    EXPECT_TRUE(PrefsStore::Entries().empty());
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        // With a start position of 0, rfind can match only at index 0, so this is a prefix test.
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content, broken) << "the player's old data is kept as it was";
        }
    }
    EXPECT_EQ(aside, 1);
    // The broken file was moved, not copied, and Open wrote no fresh one in its place.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

// A child process saves in a loop; we kill it at random moments. Every time, the
// store must read back whole, holding one consistent generation of values.
TEST_F(PrefsStoreTest, KilledWhileSavingNeverBreaksTheStore) {
    // The fixed seed gives the same sequence of delays on every run; only the scheduling differs.
    std::mt19937 rng(7);
    constexpr int kKills = 150;
    int sawProgress = 0;
    for (int k = 0; k < kKills; ++k) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not fall back into the test runner, so it loops until SIGKILL. Its copy
        // of dir was made before the fork and still names the parent's directory.
        if (pid == 0) {
            PrefsStore::Open(dir);
            int gen = PrefsStore::GetInt("gen", 0);
            for (;;) {
                ++gen;
                PrefsStore::SetInt("gen", gen);
                // Several keys per generation, one large, all written together.
                for (int i = 0; i < 20; ++i) {
                    PrefsStore::SetString("key" + std::to_string(i), std::to_string(gen));
                }
                PrefsStore::SetString("big", std::string(4000, static_cast<char>('a' + gen % 26)));
                PrefsStore::Save();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + rng() % 8000));
        ::kill(pid, SIGKILL);
        // Waiting reaps the child and makes sure it is dead before the parent opens the files it
        // was writing.
        int status = 0;
        ::waitpid(pid, &status, 0);

        ASSERT_TRUE(PrefsStore::Open(dir));
        const int gen = PrefsStore::GetInt("gen", 0);
        // Generation 0 means no save has landed yet, so there is nothing to compare. The directory
        // is kept between rounds, so later children count on from the last saved generation.
        if (gen > 0) {
            ++sawProgress;
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(PrefsStore::GetString("key" + std::to_string(i)), std::to_string(gen))
                    << "kill " << k << ": the store mixes generations";
            }
            ASSERT_EQ(PrefsStore::GetString("big").size(), 4000u);
        }
        // Open sets an unreadable file aside and starts empty, which would look like generation 0
        // above; the leftover file name gives it away.
        for (auto& e : fs::directory_iterator(dir)) {
            ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos)
                << "kill " << k << " left an unreadable store";
        }
        // Closed before the next fork, so the child does not inherit an open store.
        PrefsStore::Close();
    }
    EXPECT_GT(sawProgress, kKills / 2);
    std::printf("prefs kill test: %d kills, %d with saved progress, 0 broken stores\n", kKills,
                sawProgress);
}

}  // namespace
}  // namespace vel
