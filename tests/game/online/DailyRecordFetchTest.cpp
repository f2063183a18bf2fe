// The daily mission and challenge fetch: validity by field count, "null", and a record
// completed today counting as nothing new.
#include "game/online/DailyRecordFetch.hpp"

#include "game/online/OnlineFixture.hpp"

#include <algorithm>

namespace vel::test {
namespace {

// The kind decides the count: a mission has six fields (five semicolons), a challenge five (four
// semicolons). The comma in "300,801" does not split a field, and a well-formed mission is refused
// as a challenge because it has one field too many.
TEST(DailyRecordValidity, NeedsTheExactFieldCount) {
    using K = DailyRecordKind;
    struct Case {
        K kind;
        const char* reply;
        bool valid;
    } cases[] = {
        {K::Missions, "m1;2024-05-10;0;10;0;500", true},
        {K::Missions, "a;b;c;d;e", false},
        {K::Missions, "a;b;c;d;e;f;g", false},
        {K::Missions, ";;;;;", true},  // six (empty) fields still split into six
        {K::Missions, "null", false},
        {K::Missions, "", false},
        {K::Challenge, "c1;2024-05-10;RUN;0;300,801", true},
        {K::Challenge, "c1;2024-05-10;RUN;0", false},
        {K::Challenge, "m1;2024-05-10;0;10;0;500", false},
        {K::Challenge, "null", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyRecordFetch::IsValid(c.kind, c.reply), c.valid) << c.reply;
    }
}

class DailyRecordFetchTest : public OnlineTest {
  protected:
    // Run reports through a pointer, so the flag lives in the behaviour that runs the routine and
    // not in a local of Fetch.
    struct Host : vel::Behaviour<Host> {
        bool offered = false;
        bool finished = false;
        vel::Routine Go(DailyRecordKind kind) {
            co_await DailyRecordFetch::Run(kind, Modules::requestTime, Modules::maxTime, &offered);
            finished = true;
        }
    };
    // Runs one whole fetch on a fresh host, pumping frames until the routine has ended, and
    // returns what it reported.
    bool Fetch(DailyRecordKind kind) {
        auto* host = Spawn<Host>("Fetch");
        // The flag starts as true, so a false result shows that Run cleared it and did not merely
        // leave it alone.
        host->offered = !host->offered;
        host->StartRoutine(host->Go(kind));
        EXPECT_TRUE(RunUntil([&] { return host->finished; }));
        return host->offered;
    }
};

TEST_F(DailyRecordFetchTest, OffersTodaysRecordsUnlessCompletedToday) {
    VELMORA_REQUIRE_SERVER(base);
    Modules::newMissions = false;
    Modules::newChallenge = false;
    ASSERT_TRUE(Fetch(DailyRecordKind::Missions));
    const std::string mission = Modules::dataMissionsNew;
    // Five separators make the six fields of a mission; the challenge below has four for its five.
    EXPECT_EQ(std::count(mission.begin(), mission.end(), ';'), 5) << mission;
    ASSERT_TRUE(Fetch(DailyRecordKind::Challenge));
    const std::string challenge = Modules::dataChallengeNew;
    EXPECT_EQ(std::count(challenge.begin(), challenge.end(), ';'), 4) << challenge;

    // Completed earlier today: the same record is nothing new and changes nothing.
    Modules::dataMissionsOld = mission;
    // Emptied so that the checks below can tell a refused record from one written again.
    Modules::dataMissionsNew = "";
    Modules::dataChallengeOld = challenge;
    Modules::dataChallengeNew = "";
    EXPECT_FALSE(Fetch(DailyRecordKind::Missions));
    EXPECT_FALSE(Fetch(DailyRecordKind::Challenge));
    EXPECT_EQ(Modules::dataMissionsNew, "");
    EXPECT_EQ(Modules::dataChallengeNew, "");

    // A new day offers it again.
    Modules::newMissions = true;
    // Only these two flags change: the old records still equal what the server sends, and the
    // fetch now offers them all the same.
    Modules::newChallenge = true;
    EXPECT_TRUE(Fetch(DailyRecordKind::Missions));
    EXPECT_TRUE(Fetch(DailyRecordKind::Challenge));
    EXPECT_EQ(Modules::dataMissionsNew, mission);
    EXPECT_EQ(Modules::dataChallengeNew, challenge);
}

// All replies come with status 200, so the body alone decides. The refused ones must also leave
// the record already held, "kept", untouched.
TEST_F(DailyRecordFetchTest, SendsTheTableAndRejectsBadReplies) {
    std::string next = "null";
    vel::test::LoopbackHttp server([&](const vel::test::LoopbackRequest&) {
        return vel::test::LoopbackReply{200, next};
    });
    UseServer(server.base());
    Modules::dataMissionsNew = "kept";
    // "a;b;0;10;0" is one field short of a mission, and "Unknown table" is a single field.
    for (const char* bad : {"null", "", "a;b;0;10;0", "Unknown table"}) {
        next = bad;
        EXPECT_FALSE(Fetch(DailyRecordKind::Missions)) << bad;
        EXPECT_EQ(Modules::dataMissionsNew, "kept") << bad;
    }
    next = "c9;2024-05-10;QUIZ;1;2,6";
    EXPECT_TRUE(Fetch(DailyRecordKind::Challenge));
    EXPECT_EQ(Modules::dataChallengeNew, next);
    // The first request came from the mission loop and the last from the challenge fetch, so front
    // and back cover both addresses and both table names.
    const auto got = server.received();
    EXPECT_EQ(got.front().target, "/GetMissions.php");
    EXPECT_EQ(got.front().body, "table=MissionsTovi");
    EXPECT_EQ(got.back().target, "/GetChallenge.php");
    EXPECT_EQ(got.back().body, "table=ChallengeTovi");
}

}  // namespace
}  // namespace vel::test
