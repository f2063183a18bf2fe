// Step-wise routines: C++20 coroutines that wait for game time, real time, a
// condition, the next frame, or another routine.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace vel {

// What a suspended routine waits for. The engine checks it once a frame, after
// Update, and resumes the routine when it is met.
struct WaitSpec {
    enum class Kind { NextFrame, GameTime, RealTime, Condition, Child };
    Kind kind = Kind::NextFrame;
    double until = 0;                  // GameTime / RealTime deadline
    std::function<bool()> condition;   // Condition
    std::coroutine_handle<> child;     // Child
};

class Routine {
public:
    struct promise_type {
        WaitSpec wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine to its new owner (the engine's routine list).
    Handle Release() { return std::exchange(handle_, {}); }
    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

    // `co_await OtherRoutine()` runs the other routine to its end first.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) {
        parent.promise().wait = WaitSpec{WaitSpec::Kind::Child, 0, {}, Release()};
    }
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitSpec spec;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(spec); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (stops while the time scale is 0).
detail::WaitAwaiter WaitSeconds(float seconds);
// Waits this many seconds of real time (runs on at time scale 0).
detail::WaitAwaiter WaitRealSeconds(float seconds);
// Waits until the condition holds; checked once a frame.
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);
// Waits one frame.
detail::WaitAwaiter NextFrame();

}  // namespace vel
