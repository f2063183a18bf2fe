// FlashGuard: whatever asks, nothing lights up more than three times in one second.
#include "game/state/FlashGuard.hpp"

#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

void SetClock(double seconds) {
    vel::Time::clock().unscaledTime = seconds;
}

TEST(FlashGuard, AtMostThreeTimesInAnySecond) {
    vel::Time::Reset();
    FlashGuard::Reset();
    // Asked ten times a second for two seconds: three get through in each second.
    int allowed = 0;
    for (int i = 0; i < 20; ++i) {
        SetClock(0.1 * i);
        if (FlashGuard::Allow("fast")) ++allowed;
    }
    EXPECT_EQ(allowed, 6);
    // Toggles at 0.0, 0.1, 0.2 and 1.0, 1.1, 1.2: never four within one second.
    const vel::Json d = FlashGuard::Dump();
    EXPECT_EQ(d["fast"]["toggles"], 6);
    EXPECT_EQ(d["fast"]["maxPerSecond"], FlashGuard::kMaxPerSecond);

    // Each effect has its own count, and a slow one is never held back.
    for (int i = 0; i < 6; ++i) {
        SetClock(10.0 + 0.5 * i);
        EXPECT_TRUE(FlashGuard::Allow("slow")) << i;
    }
    EXPECT_EQ(FlashGuard::Dump()["slow"]["maxPerSecond"], 2);
    FlashGuard::Reset();
    vel::Time::Reset();
}

}  // namespace
}  // namespace vel::test
