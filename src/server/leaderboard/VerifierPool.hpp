// VerifierPool: daily-run replays played again by the game's own simulation, in a bounded
// number of child processes, before their scores may enter the board.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vel::leaderboard {

// What one verifier run said about a replay.
struct VerifyOutcome {
    enum class Kind {
        played,       // the verifier played the replay to its end: the fields below are set
        refused,      // the verifier refused the replay ({"ok":false,...}, exit 1)
        crashed,      // died, exited oddly or answered something that is not its answer
        timedOut,     // over the time limit: killed
        unavailable,  // could not be started, or the pool is shutting down
    };
    Kind kind = Kind::unavailable;
    std::int64_t score = 0;
    std::string mode;
    std::string date;
    std::int64_t seed = 0;
    std::int64_t steps = 0;
    std::string error;     // the verifier's own words, or what went wrong
    double seconds = 0.0;  // from the start of the child to its end
};

class VerifierPool {
  public:
    struct Options {
        std::string program;  // run as `program --verify -` with the replay on stdin
        std::size_t workers = 1;
        std::chrono::milliseconds timeout{10000};
        std::size_t queue = 64;        // replays waiting for a free verifier
        std::size_t maxAnswer = 4096;  // bytes of stdout read; more is not an answer
    };
    using Done = std::function<void(VerifyOutcome)>;

    explicit VerifierPool(Options options);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Queues a replay; `done` runs once on a pool thread. False (nothing queued, `done`
    // not called) when every queue place is taken.
    bool Submit(std::string replay, Done done);
    // Answers the waiting replays as unavailable, kills the running verifiers (their
    // replays are answered as unavailable too) and joins the pool threads.
    void Close();

    [[nodiscard]] std::size_t running() const;
    [[nodiscard]] std::size_t waiting() const;

    // One verifier run, on the calling thread: spawns the child, feeds it the replay, reads
    // its answer, kills it at the time limit and always reaps it.
    // `track` (when set) hears the child's pid once it runs and 0 before it is reaped.
    static VerifyOutcome RunOnce(const Options& options, std::string_view replay,
                                 const std::function<void(int)>& track = {});

  private:
    struct Job {
        std::string replay;
        Done done;
    };
    void Work();

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::size_t running_ = 0;
    std::vector<int> children_;  // verifiers running now, killed at close
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vel::leaderboard
