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

// Puts the preference store through normal use, damaged files, size limits and sudden death of the
// process. PrefsStore is one store per process, reached through static functions, so a test opens
// it on its own directory and TearDown closes it again. Values are set in memory and reach
// prefs.json with Save; opening the directory again shows what really got there. ReadText feeds
// the same store from a string, which lets the table of odd inputs run without files.
class PrefsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together give each test a directory of its own, even when
        // several test programs run at once.
        dir = fs::temp_directory_path() /
              ("velmora-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        // Closed first, so the store is no longer open on the directory when that is removed.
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
    // Types are not converted: asking for the wrong one gives the fallback, even for a text such
    // as "120" that looks like a number.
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
    // An unreadable file does not make Open fail; the store starts empty instead.
    ASSERT_TRUE(PrefsStore::Open(dir));
    EXPECT_TRUE(PrefsStore::Entries().empty());
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        // A search from position 0 only is a test for the prefix; what follows it in the name is
        // left open.
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            ++aside;
            std::ifstream in(e.path());
            // The empty braces stand for the end-of-stream iterator, so the whole file is read
            // byte for byte.
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content, broken) << "the player's old data is kept as it was";
        }
    }
    EXPECT_EQ(aside, 1);
    // The old name is gone, so the file was moved aside and not just copied.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

// A store that is a JSON object keeps whatever it can use; only a text that is no JSON
// object at all is refused.
TEST_F(PrefsStoreTest, OddEntriesAreIgnoredAndTheRestLoads) {
    struct Case {
        const char* text;
        bool readable;
        // Counts top-level entries: a nested array or object is one, whatever it holds.
        int ignored;
        const char* key;  // read back as an integer, when set
        // Integers out of range are clamped, not wrapped: 4294967301 cut to 32 bits would be 5,
        // but 2147483647 is expected. The lowest int is written as a subtraction because
        // 2147483648 does not fit an int.
        int value;
    } cases[] = {
        {R"({"a": 1.5, "k": 3})", true, 1, "k", 3},
        {R"({"a": [1, {"k": 9}], "k": 3, "b": {"c": [[[]]]}})", true, 2, "k", 3},
        {R"({"a": null, "b": true, "c": false, "k": -3})", true, 3, "k", -3},
        {R"({"k": 4294967301})", true, 0, "k", 2147483647},
        {R"({"k": -4294967301})", true, 0, "k", -2147483647 - 1},
        {R"({"k": 18446744073709551615})", true, 0, "k", 2147483647},
        {R"({"k": 123456789012345678901234567890})", true, 0, "k", 2147483647},
        {R"({"k": -123456789012345678901234567890})", true, 0, "k", -2147483647 - 1},
        {R"({"k": 1e3})", true, 1, nullptr, 0},
        {R"({"k": 1, "k": 2})", true, 0, "k", 2},  // the last copy counts
        {R"([1, 2])", false, 0, nullptr, 0},
        {R"("text")", false, 0, nullptr, 0},
        {R"({"k": 1} trailing)", false, 0, nullptr, 0},
        {"{\"k\": \"\xff\"}", false, 0, nullptr, 0},  // not UTF-8: not JSON
    };
    for (const Case& c : cases) {
        const PrefsStore::LoadReport r = PrefsStore::ReadText(c.text);
        EXPECT_EQ(r.readable, c.readable) << c.text;
        EXPECT_EQ(r.ignored, c.ignored) << c.text;
        // A refused text must also clear what the case before it had loaded.
        if (!c.readable) {
            EXPECT_TRUE(PrefsStore::Entries().empty()) << c.text;
        }
        if (c.key) {
            // No case expects 77, so a missing key cannot pass for a value that was read.
            EXPECT_EQ(PrefsStore::GetInt(c.key, 77), c.value) << c.text;
        }
    }
    // The "s" inside the nested object must not replace the outer one, and reading must go on
    // correctly after it.
    ASSERT_EQ(PrefsStore::ReadText(R"({"s": "x", "n": {"s": "y"}, "t": "z"})").ignored, 1);
    EXPECT_EQ(PrefsStore::GetString("s"), "x");
    EXPECT_EQ(PrefsStore::GetString("t"), "z");
    EXPECT_EQ(PrefsStore::Entries().size(), 2u);
}

// The game's own keys always stay; everything else shares a small room, at load and
// when written, and no text may grow past its bound.
TEST_F(PrefsStoreTest, StoreSizeIsBounded) {
    fs::create_directories(dir);
    const std::string big(10000, 'x');
    std::string text = "{";
    // Counting from 100 keeps every stray name at eight characters, so each entry costs the same.
    for (int i = 0; i < 20; ++i)
        text += "\"stray" + std::to_string(100 + i) + "\": \"" + big + "\",";
    text += "\"own\": \"" + big + "\", \"ownLong\": \"" +
            std::string(PrefsStore::kMaxValueBytes + 1, 'y') + "\", \"ownInt\": 5}";
    std::ofstream(dir / "prefs.json") << text;
    // Tells the store which keys are the game's own; here those starting with "own".
    auto known = [](std::string_view key) { return key.rfind("own", 0) == 0; };
    ASSERT_TRUE(PrefsStore::Open(dir, known));
    EXPECT_EQ(PrefsStore::GetString("own"), big);
    EXPECT_EQ(PrefsStore::GetInt("ownInt"), 5);
    // One byte over the bound for a value, so it is dropped although its key is known.
    EXPECT_FALSE(PrefsStore::HasKey("ownLong"));
    int strays = 0;
    for (const auto& [key, value] : PrefsStore::Entries()) strays += key.rfind("stray", 0) == 0;
    // A stray costs its key and its value, 8 + 10000 = 10008 bytes, and the integer division gives
    // how many fit whole.
    EXPECT_EQ(strays, static_cast<int>(PrefsStore::kMaxUnknownBytes / (big.size() + 8)));
    // The first ones in the file are the ones kept.
    EXPECT_TRUE(PrefsStore::HasKey("stray100"));

    // The room left over is less than one stray, so another of the same size is refused.
    EXPECT_FALSE(PrefsStore::SetString("stray999", big)) << "no more room for strangers";
    EXPECT_FALSE(PrefsStore::HasKey("stray999"));
    EXPECT_FALSE(PrefsStore::SetString("own", std::string(PrefsStore::kMaxValueBytes + 1, 'z')));
    EXPECT_EQ(PrefsStore::GetString("own"), big) << "a refused write keeps the old value";
    EXPECT_TRUE(PrefsStore::SetString("own2", big)) << "the game's keys need no room";
    PrefsStore::DeleteKey("stray100");
    EXPECT_TRUE(PrefsStore::SetString("stray999", big)) << "a deleted stranger frees its room";
    ASSERT_TRUE(PrefsStore::Save());
    // The two large values are "own" and "own2". The strays stay within their bound, and 1000
    // bytes are allowed for the other keys and the JSON punctuation.
    EXPECT_LT(fs::file_size(dir / "prefs.json"),
              2 * big.size() + PrefsStore::kMaxUnknownBytes + 1000);
}

// A child process saves in a loop; we kill it at random moments. Every time, the
// store must read back whole, holding one consistent generation of values.
TEST_F(PrefsStoreTest, KilledWhileSavingNeverBreaksTheStore) {
    // The fixed seed repeats the same delays in every run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 rng(7);
    constexpr int kKills = 150;
    int sawProgress = 0;
    for (int k = 0; k < kKills; ++k) {
        // The store is closed at this point in every round, so the child opens it afresh and does
        // not inherit an open one.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefsStore::Open(dir);
            // Carries on from the last generation that was saved, as the directory is kept between
            // kills.
            int gen = PrefsStore::GetInt("gen", 0);
            // The child never leaves this loop, so it cannot return into the test framework; only
            // the kill ends it.
            for (;;) {
                ++gen;
                PrefsStore::SetInt("gen", gen);
                // Several keys per generation, one large, all written together.
                for (int i = 0; i < 20; ++i) {
                    // Every key holds the generation number, so a file mixed from two saves shows
                    // up as a key that differs from "gen".
                    PrefsStore::SetString("key" + std::to_string(i), std::to_string(gen));
                }
                PrefsStore::SetString("big", std::string(4000, static_cast<char>('a' + gen % 26)));
                PrefsStore::Save();
            }
        }
        // Between 1.5 and 9.5 ms, so that kills can land before, during and between saves.
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + rng() % 8000));
        ::kill(pid, SIGKILL);
        // Waiting makes sure the child is gone, and with it any further write, before the parent
        // opens the store.
        int status = 0;
        ::waitpid(pid, &status, 0);

        ASSERT_TRUE(PrefsStore::Open(dir));
        const int gen = PrefsStore::GetInt("gen", 0);
        // Zero means no save has been completed yet, so there are no keys to compare.
        if (gen > 0) {
            ++sawProgress;
            for (int i = 0; i < 20; ++i) {
                ASSERT_EQ(PrefsStore::GetString("key" + std::to_string(i)), std::to_string(gen))
                    << "kill " << k << ": the store mixes generations";
            }
            ASSERT_EQ(PrefsStore::GetString("big").size(), 4000u);
        }
        // Open moves an unreadable store aside, so a file with "corrupt" in its name is the trace
        // of a broken save.
        for (auto& e : fs::directory_iterator(dir)) {
            ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos)
                << "kill " << k << " left an unreadable store";
        }
        PrefsStore::Close();
    }
    // Guards against a test that passes because the children never got as far as saving.
    EXPECT_GT(sawProgress, kKills / 2);
    // The zero is fixed text: a failed ASSERT returns from the test at once, so this line is
    // reached only if no store was broken.
    std::printf("prefs kill test: %d kills, %d with saved progress, 0 broken stores\n", kKills,
                sawProgress);
}

}  // namespace
}  // namespace vel
