// The reminder's arithmetic: the day it falls on, its time of day, the wrap past the
// end of the weekday table, and one pending reminder after two starts.
#include "game/services/CallNotifications.hpp"

#include "platform/notify/Notifications.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Checks when CallNotifications sets its reminder and how many stay pending. The delay tests pass
// a fixed date to ComputeDelay, so their results do not depend on the day they run. The last test
// goes through Start and the process-wide notification list instead, so it cancels reminder 1
// before and after itself.
vel::DateTime At(int y, int mo, int d, int h, int mi, int s) {
    return {y, mo, d, h, mi, s};
}

// Entry 0 is Monday. `allowed` needs seven characters, and `times` must not be empty because it is
// repeated by remainder: two times put the first on Monday, Wednesday, Friday and Sunday.
CallNotifications Table(const std::string& allowed, const std::vector<std::string>& times,
                        int minDate) {
    CallNotifications c;
    c.minDate = minDate;
    for (int i = 0; i < 7; ++i)
        c.dayOfWeek.push_back(
            {"", allowed[i] == 'y', times[static_cast<size_t>(i) % times.size()]});
    return c;
}

TEST(CallNotifications, DelayFollowsTheWeekdayTable) {
    struct Case {
        const char* what;
        std::string allowed;  // Monday first
        std::vector<std::string> times;
        int minDate;
        vel::DateTime now;
        int days;
        std::int64_t delay;
    };
    // A Monday, so four days out is Friday, index 4 in the table. From 15:30:20 to 19:00 is 3 h 29
    // min 40 s, the 12580 seconds below; a time of day earlier than now makes that part negative.
    const vel::DateTime monday = At(2026, 3, 2, 15, 30, 20);
    const Case cases[] = {
        {"every day, four days out at 19:00",
         "yyyyyyy",
         {"19:00"},
         4,
         monday,
         4,
         4 * 86400 + 12580},
        {"Friday barred: one day more", "yyyynyy", {"19:00"}, 4, monday, 5, 5 * 86400 + 12580},
        {"a time that does not parse is midnight",
         "yyyyyyy",
         {"soon"},
         4,
         monday,
         4,
         4 * 86400 - (15 * 3600 + 30 * 60 + 20)},
        {"seconds count too", "yyyyyyy", {"15:30:50"}, 4, monday, 4, 4 * 86400 + 30},
        // From Sunday, a week out on a barred Sunday: day 8 reads Monday's time.
        {"past the table wraps to Monday",
         "yyyyyyn",
         {"08:00", "19:00"},
         7,
         At(2026, 3, 1, 15, 30, 20),
         8,
         8 * 86400 - 27020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CallNotifications table = Table(c.allowed, c.times, c.minDate);
        int days = 0;
        EXPECT_EQ(table.ComputeDelay(c.now, days), c.delay);
        EXPECT_EQ(days, c.days);
    }
}

TEST(CallNotifications, WeekdaysCountFromSunday) {
    EXPECT_EQ(DayOfWeekOf(At(2026, 3, 1, 0, 0, 0)), 0);
    EXPECT_EQ(DayOfWeekOf(At(2026, 3, 2, 23, 59, 59)), 1);
    // The epoch day was a Thursday. Noon of the day before is -43200 seconds, which division
    // rounding toward zero would also place on Thursday, so the next check guards dates before
    // 1970.
    EXPECT_EQ(DayOfWeekOf(At(1970, 1, 1, 12, 0, 0)), 4);
    EXPECT_EQ(DayOfWeekOf(At(1969, 12, 31, 12, 0, 0)), 3);
}

TEST(CallNotifications, TwoStartsLeaveOneRepeatingReminder) {
    vel::notify::SetHeadless(true);
    vel::notify::Cancel(1);
    CallNotifications table = Table("yyyyyyy", {"19:00"}, 4);
    table.Start();
    table.Start();
    EXPECT_EQ(vel::notify::PendingCount(), 1);
    const auto pending = vel::notify::PendingOf(1);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->intervalSeconds, pending->delaySeconds);
    // Start takes no date, so the delay is compared with the one the table stored, not with a
    // fixed number.
    EXPECT_EQ(pending->delaySeconds, table.timeDelay);
    table.loopRemind = false;
    table.Start();
    // The third Start replaces the repeating reminder under the same id, so its interval drops to
    // 0.
    EXPECT_EQ(vel::notify::PendingOf(1)->intervalSeconds, 0) << "once, no repeat";
    vel::notify::Cancel(1);
    EXPECT_EQ(vel::notify::PendingCount(), 0);
}

}  // namespace
}  // namespace vel
