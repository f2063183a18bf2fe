// Daily runs through the verifier pool: replays per second with a stand-in verifier that
// answers at once, so the figure is the pool's own cost (spawn, pipes, reaping) per run.
// usage: bench_verifier_pool [VERIFIER] [replays] [workers]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "server/leaderboard/VerifierPool.hpp"

using vel::leaderboard::VerifierPool;
using vel::leaderboard::VerifyOutcome;

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : VELMORA_TEST_VERIFIER;
    const int replays = argc > 2 ? std::atoi(argv[2]) : 2000;
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 4;

    VerifierPool::Options options;
    options.program = program;
    options.workers = workers;
    options.queue = static_cast<std::size_t>(replays);
    VerifierPool pool(options);

    // A replay about the size of three minutes of play.
    std::string replay = "daily 2026-01-01 12345 ";
    replay.resize(12 * 1024, '~');

    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::atomic<int> played{0};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < replays; ++i) {
        const bool queued = pool.Submit(replay, [&](VerifyOutcome outcome) {
            if (outcome.kind == VerifyOutcome::Kind::played && outcome.score == 12345) {
                played++;
            }
            const std::lock_guard lock(mutex);
            if (++done == replays) {
                finished.notify_one();
            }
        });
        if (!queued) {
            std::fprintf(stderr, "queue full at %d\n", i);
            return 1;
        }
    }
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done == replays; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "verifier pool: %d replays of %zu bytes, %zu workers (%u cores): %.0f replays/s, "
        "%.2f ms each per worker, %d proved\n",
        replays, replay.size(), workers, cores, replays / seconds,
        seconds * 1000.0 * static_cast<double>(workers) / replays, played.load());
    return played.load() == replays ? 0 : 1;
}
