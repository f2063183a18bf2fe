// CallNotifications: at every start of the game scene, the one pending reminder is
// replaced — a few days out, on a day the weekday table allows, at that day's time.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/io/Device.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

struct DayOfWeek {
    std::string dayName;  // for the layout only
    bool alowRemind = true;
    std::string time = "19:00";  // the time of day of a reminder on this day
};

class CallNotifications : public vel::Behaviour<CallNotifications> {
  public:
    std::vector<DayOfWeek> dayOfWeek;  // seven entries, Monday first
    int minDate = 4;
    int timeDelay = 10;  // seconds; computed at start
    bool loopRemind = true;

    void Start() override;

    // Days to move the reminder forward from entry x - 1 of the table.
    [[nodiscard]] int CountToDate(int x) const;
    // Seconds from the time of day `now` to the time of entry `i` (midnight when it does
    // not parse); the index wraps around the week.
    [[nodiscard]] int SecondOnDate(int i, const vel::DateTime& now) const;
    // The reminder's delay in seconds from `now`, and the number of days in `days`.
    [[nodiscard]] std::int64_t ComputeDelay(const vel::DateTime& now, int& days) const;
};

// Sunday = 0 ... Saturday = 6 of a calendar date.
[[nodiscard]] int DayOfWeekOf(const vel::DateTime& date);

}  // namespace vel
