// The waits a routine can ask for.
#include "platform/core/Routine.hpp"

#include "platform/core/Time.hpp"

namespace vel {

// Packs each kind of wait into an awaiter that co_await moves into the routine's promise.
// Deadlines are absolute and count from the call, not from the suspension. The two timed waits
// read different clocks.
detail::WaitAwaiter WaitSeconds(float seconds) {
    return {WaitSpec{WaitSpec::Kind::GameTime, Time::timeAsDouble() + seconds, {}, {}}};
}

detail::WaitAwaiter WaitRealSeconds(float seconds) {
    return {WaitSpec{WaitSpec::Kind::RealTime, Time::clock().unscaledTime + seconds, {}, {}}};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitSpec{WaitSpec::Kind::Condition, 0, std::move(condition), {}}};
}

detail::WaitAwaiter NextFrame() { return {WaitSpec{WaitSpec::Kind::NextFrame, 0, {}, {}}}; }

}  // namespace vel
