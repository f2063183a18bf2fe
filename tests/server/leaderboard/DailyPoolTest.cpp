// Daily mission and challenge pools: the record of a day, and what the loader refuses.
#include <gtest/gtest.h>

#include <set>

#include "server/leaderboard/DailyPool.hpp"

namespace vel::leaderboard {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using namespace std::chrono_literals;

// Empty fields are kept, so the result has one more field than the text has separators: "a;;b"
// gives "a", "" and "b", and an empty text gives one empty field. The exact field counts checked
// below rely on this.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out(1);
    for (const char c : text) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

TEST(DailyPool, ShippedPoolGivesWellFormedRecordsEveryDay) {
    std::string error;
    auto tables = DailyPool::Load(VELMORA_SOURCE_DIR "/data/server/daily.json", error);
    ASSERT_TRUE(tables) << error;
    const DailyPool pool(tables);
    const sys_days first = sys_days(2025y / 3 / 1);
    // Gathers the ids seen over the 30 days. The count at the end must equal the number of
    // missions in the shipped file, so each mission has to come up within 30 days; a file with
    // more than 30 missions would fail here.
    std::set<std::string> missionIds;
    for (int d = 0; d < 30; ++d) {
        const auto mission = pool.RecordFor("MissionsTovi", first + days(d));
        ASSERT_EQ(mission.lookup, DailyPool::Lookup::found);
        const auto m = Split(mission.text, ';');
        ASSERT_EQ(m.size(), 6U) << mission.text;
        missionIds.insert(m[0]);
        const auto challenge = pool.RecordFor("ChallengeTovi", first + days(d));
        const auto c = Split(challenge.text, ';');
        ASSERT_EQ(c.size(), 5U) << challenge.text;
        // The second field is the day, so the mission and the challenge must carry the same date.
        EXPECT_EQ(c[1], m[1]);
        for (const char letter : c[2]) {
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << challenge.text;
        }
        // The last field holds two numbers joined by a comma, the lower one first.
        const auto range = Split(c[4], ',');
        ASSERT_EQ(range.size(), 2U);
        EXPECT_LT(std::stoi(range[0]), std::stoi(range[1]));
        // Consecutive days never repeat a record, so a finished one is not offered again.
        EXPECT_NE(
            pool.RecordFor("MissionsTovi", first + days(d + 1)).text.substr(0, m[0].size() + 1),
            m[0] + ";");
    }
    EXPECT_EQ(missionIds.size(), tables->at("MissionsTovi").missions.size());
    EXPECT_EQ(Split(pool.RecordFor("MissionsTovi", sys_days(2025y / 3 / 9)).text, ';')[1],
              "2025-03-09");
    // A table the file does not have is reported apart from one that is there but has no records.
    EXPECT_EQ(pool.RecordFor("useCorvane", first).lookup, DailyPool::Lookup::unknownTable);
}

// Both texts hold the same two records in opposite order. If the record were picked by its place
// in the file, the two pools would give different texts for the same day.
TEST(DailyPool, OrderDependsOnIdsNotOnFilePlace) {
    std::string error;
    const auto a = DailyPool::Parse(
        R"({"M":{"kind":"mission","records":[{"id":"x","item":0,"count":1,"reward":0,"amount":1},
      {"id":"y","item":1,"count":2,"reward":1,"amount":2}]}})",
        "a.json", error);
    const auto b = DailyPool::Parse(
        R"({"M":{"kind":"mission","records":[{"id":"y","item":1,"count":2,"reward":1,"amount":2},
      {"id":"x","item":0,"count":1,"reward":0,"amount":1}]}})",
        "b.json", error);
    ASSERT_TRUE(a && b) << error;
    const DailyPool pa(a);
    const DailyPool pb(b);
    const sys_days day = sys_days(2025y / 1 / 1);
    EXPECT_EQ(pa.RecordFor("M", day).text, pb.RecordFor("M", day).text);
    // A table with no records still loads; the emptiness shows only when a record is asked for.
    const DailyPool empty(
        DailyPool::Parse(R"({"C":{"kind":"challenge","records":[]}})", "e", error));
    EXPECT_EQ(empty.RecordFor("C", day).lookup, DailyPool::Lookup::empty);
}

TEST(DailyPool, RefusesBadPoolsWithFileAndPath) {
    struct Case {
        const char* json;
        // Where in the JSON the error must point. For a repeated id that is the second record, not
        // the first.
        const char* path;
    };
    const Case cases[] = {
        {"[1]", "(top)"},
        {R"({"C":{"kind":"quest","records":[]}})", "C.kind"},
        {R"({"C":{"kind":"challenge","records":[{"id":"a","word":"RÜN","reward":0,"min":1,"max":2}]}})",
         "C.records[0].word"},
        {R"({"C":{"kind":"challenge","records":[{"id":"a","word":"run","reward":0,"min":1,"max":2}]}})",
         "C.records[0].word"},
        {R"({"C":{"kind":"challenge","records":[{"id":"a","word":"RUN","reward":0,"min":5,"max":5}]}})",
         "C.records[0].max"},
        {R"({"M":{"kind":"mission","records":[{"id":"a","item":0,"count":1,"reward":5,"amount":1}]}})",
         "M.records[0].reward"},
        {R"({"M":{"kind":"mission","records":[{"id":"a;b","item":0,"count":1,"reward":0,"amount":1}]}})",
         "M.records[0].id"},
        {R"({"M":{"kind":"mission","records":[{"id":"a","item":0,"count":1,"reward":0,"amount":1},
        {"id":"a","item":0,"count":1,"reward":0,"amount":1}]}})",
         "M.records[1].id"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DailyPool::Parse(c.json, "pool.json", error)) << c.json;
        // The message has to name the file and then the path, so whoever edits the pool can find
        // the bad value.
        EXPECT_NE(error.find(std::string("pool.json: ") + c.path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vel::leaderboard
