// CallNotifications: the reminder's arithmetic and its hand-over to the notification
// service.
#include "game/services/CallNotifications.hpp"

#include "game/localization/AllLanguages.hpp"
#include "platform/io/Log.hpp"
#include "platform/notify/Notifications.hpp"

#include <cstdio>

namespace vel {

// Works out when the next reminder is due and schedules it under the fixed id 1. Start cancels the
// old reminder, asks ComputeDelay for the seconds to wait and sends the new one. ComputeDelay adds
// whole days from CountToDate to the time-of-day difference from SecondOnDate.
int DayOfWeekOf(const vel::DateTime& date) {
    // 1970-01-01 was a Thursday (4).
    vel::DateTime midnight = date;
    midnight.hour = midnight.minute = midnight.second = 0;
    const std::int64_t days = midnight.ToSeconds() / 86400;
    // Adding 7 keeps the remainder of dates before 1970 from going negative: day -1 gives (-1 + 7
    // + 4) % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int CallNotifications::CountToDate(int x) const {
    const int n = static_cast<int>(dayOfWeek.size());
    int count = 0;
    // Counts the disallowed entries in a row: with x = 6 and Saturday and Sunday off, it is 2.
    for (int i = x - 1; i >= 0 && i < n; ++i) {
        if (dayOfWeek[i].alowRemind) break;
        ++count;
    }
    if (count > 0) return count;
    if (x - 1 < 1) return 0;
    for (int i = 0; i <= x - 2 && i < n; ++i)
        if (dayOfWeek[i].alowRemind) return i;
    return x - 1;
}

int CallNotifications::SecondOnDate(int i, const vel::DateTime& now) const {
    int h = 0, m = 0, s = 0;
    if (!dayOfWeek.empty()) {
        const int n = static_cast<int>(dayOfWeek.size());
        const DayOfWeek& day = dayOfWeek[((i % n) + n) % n];
        int ph = 0, pm = 0, ps = 0;
        char tail = 0;
        // The last %c catches text after the seconds: "19:00:30x" yields 4 and is refused, while
        // "19:00" yields 2 and means 0 seconds.
        const int got = std::sscanf(day.time.c_str(), "%d:%d:%d%c", &ph, &pm, &ps, &tail);
        const bool valid = got >= 2 && got <= 3 && ph >= 0 && ph < 24 && pm >= 0 && pm < 60 &&
                           (got < 3 || (ps >= 0 && ps < 60));
        if (valid) {
            h = ph;
            m = pm;
            s = got == 3 ? ps : 0;
        }
    }
    // Negative when the time has already passed today: 19:00 seen from 20:30 gives -5400.
    return (h - now.hour) * 3600 + (m - now.minute) * 60 + (s - now.second);
}

std::int64_t CallNotifications::ComputeDelay(const vel::DateTime& now, int& days) const {
    const int dow = DayOfWeekOf(now);
    int x = minDate + dow;
    if (x >= 8) x -= 7;
    const int k = CountToDate(x);
    days = k + minDate;
    // Past the end of the table the entry wraps around the week.
    const int s = SecondOnDate(days - 1, now);
    // With days at 1 or more the sum stays positive: 4 days and -5400 s make 340200.
    return static_cast<std::int64_t>(days) * 86400 + s;
}

void CallNotifications::Start() {
    // Cancelled before the table is checked, so a table of the wrong size leaves no reminder
    // pending.
    vel::notify::Cancel(1);
    if (dayOfWeek.size() != 7) {
        vel::log::Warn("Notify", "the weekday table needs seven days, it has {}: no reminder",
                       dayOfWeek.size());
        return;
    }
    int days = 0;
    const std::int64_t delay = ComputeDelay(vel::Device::Now(), days);
    timeDelay = static_cast<int>(delay);
    vel::log::Debug("Notify", "=====\nRimind after: {} days count down: {} secs\n======", days,
                    delay);
    vel::notify::Notification n;
    n.id = 1;
    n.appName = AllLanguages::gameName.empty() ? n.appName : AllLanguages::gameName;
    n.title = n.appName;
    n.text = AllLanguages::Get(AllLanguages::notifiContent);
    if (loopRemind) {
        vel::notify::SendRepeatingNotification(n, delay, delay);
    } else {
        vel::notify::SendNotification(n, delay, vel::notify::ExecuteMode::inexact);
    }
}

}  // namespace vel
