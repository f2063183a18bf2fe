// The verifier pool: child processes with pipes, time limits and reaping.
#include "server/leaderboard/VerifierPool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/io/Log.hpp"

namespace vel::leaderboard {

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    // Two copies would close the same number twice, and by the second time it may belong to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    // May be called early and more than once; the -1 also tells the poll loop in RunOnce that this
    // end is finished.
    void Reset() {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    // The flag is set as the pipe is made, so a child started by another worker at that moment
    // cannot inherit an end. A stray write end would keep the reader from ever seeing end of
    // input.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
    return true;
}

// The environment a verifier gets: what the game needs to find its data and run headless,
// and nothing else of the server's (no database address or password reaches a process
// that reads players' files).
std::vector<std::string> VerifierEnvironment() {
    static const char* const kKept[] = {
        "PATH",
        "HOME",
        "LANG",
        "LC_ALL",
        "TZ",
        "TMPDIR",
        "VELMORA_DATA_DIR",
        "SDL_VIDEODRIVER",
        "ALSOFT_DRIVERS",
        "ASAN_OPTIONS",
        "UBSAN_OPTIONS",
        "LSAN_OPTIONS",
    };
    std::vector<std::string> out;
    for (const char* name : kKept) {
        // A variable the server lacks is left out, not passed as empty.
        if (const char* value = std::getenv(name)) {
            out.push_back(std::string(name) + "=" + value);
        }
    }
    return out;
}

// The child's answer: one JSON object on one line.
void ReadAnswer(std::string_view out, int status, VerifyOutcome& outcome) {
    auto crashed = [&](std::string why) {
        outcome.kind = VerifyOutcome::Kind::crashed;
        outcome.error = std::move(why);
    };
    // The signal is checked before the text, so a complete line from a child that was then killed
    // does not count.
    if (WIFSIGNALED(status)) {
        crashed(fmt::format("killed by signal {}", WTERMSIG(status)));
        return;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.remove_suffix(1);
    }
    // One trailing line end is normal and has been stripped; a line break still inside means more
    // than one line was printed.
    if (out.empty() || out.find('\n') != std::string_view::npos) {
        crashed(fmt::format("exit {} without a one-line answer", code));
        return;
    }
    // The false turns exceptions off: bad JSON gives a discarded value, which is tested below, and
    // nothing is thrown on the worker thread.
    const nlohmann::json answer = nlohmann::json::parse(out, nullptr, false);
    const auto ok = answer.is_object() ? answer.find("ok") : answer.end();
    if (answer.is_discarded() || !answer.is_object() || ok == answer.end() || !ok->is_boolean()) {
        crashed(fmt::format("exit {} with an answer that is not the verifier's", code));
        return;
    }
    if (!ok->get<bool>()) {
        // Exit code and answer must agree: "ok": false goes with 1 and "ok": true with 0. Any
        // other pairing counts as a crash, even if the JSON is well formed.
        if (code != 1) {
            crashed(fmt::format("refusal with exit {}", code));
            return;
        }
        outcome.kind = VerifyOutcome::Kind::refused;
        const auto error = answer.find("error");
        outcome.error =
            error != answer.end() && error->is_string() ? error->get<std::string>() : "refused";
        return;
    }
    if (code != 0) {
        crashed(fmt::format("success with exit {}", code));
        return;
    }
    auto integer = [&](const char* key, std::int64_t& target) {
        const auto found = answer.find(key);
        // A number written as 12.0 is a float to the parser and is refused.
        if (found == answer.end() || !found->is_number_integer()) {
            return false;
        }
        target = found->get<std::int64_t>();
        return true;
    };
    auto text = [&](const char* key, std::string& target) {
        const auto found = answer.find(key);
        if (found == answer.end() || !found->is_string()) {
            return false;
        }
        target = found->get<std::string>();
        return true;
    };
    // Fields are filled one by one before all are checked, so after a failure some may hold
    // values. Callers must look at kind first.
    if (!integer("score", outcome.score) || !integer("seed", outcome.seed) ||
        !integer("steps", outcome.steps) || !text("mode", outcome.mode) ||
        !text("date", outcome.date) || outcome.score < 0 || outcome.steps < 0) {
        crashed("success without score, mode, date, seed and steps");
        return;
    }
    outcome.kind = VerifyOutcome::Kind::played;
}

}  // namespace

// Runs one verifier from start to reaping on the calling thread. If the child starts, track gets
// its pid, and later 0 just before the pid may be reaped; if a pipe or the start fails, track is
// not called and kind keeps its default.
VerifyOutcome VerifierPool::RunOnce(const Options& options, std::string_view replay,
                                    const std::function<void(int)>& track) {
    VerifyOutcome outcome;
    const auto started = Clock::now();
    // One deadline covers sending, answering and exiting. With 10 s allowed, an answer after 9.9 s
    // leaves 0.1 s to exit.
    const auto deadline = started + options.timeout;
    auto finish = [&] {
        outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        return outcome;
    };

    Fd stdinRead, stdinWrite, stdoutRead, stdoutWrite;
    if (!MakePipe(stdinRead, stdinWrite) || !MakePipe(stdoutRead, stdoutWrite)) {
        outcome.error = fmt::format("pipe: {}", std::strerror(errno));
        return finish();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in the order they are added, so both pipe ends are in place as 0 and 1 before
    // the closefrom below shuts the originals.
    posix_spawn_file_actions_adddup2(&actions, stdinRead.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutWrite.fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing of the server (sockets, the database) reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // A child inherits the signal mask of the thread that starts it, and the pool's workers block
    // SIGPIPE; the empty mask undoes that.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Its own process group, so a kill takes anything it started with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The attributes set above have no effect unless their flags are named here.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // A fixed argument list and no shell: nothing the player sends reaches a command line.
    std::string program = options.program;
    std::string verifyFlag = "--verify";
    std::string fromStdin = "-";
    // These pointers, like those in envp, lead into local strings that must stay unchanged until
    // posix_spawn returns.
    std::array<char*, 4> argv = {program.data(), verifyFlag.data(), fromStdin.data(), nullptr};
    std::vector<std::string> environment = VerifierEnvironment();
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        outcome.error = fmt::format("cannot start {}: {}", program, std::strerror(spawned));
        return finish();
    }
    if (track) {
        track(pid);
    }
    // The parent must drop the child's ends. With its own stdoutWrite open it would never read end
    // of output, and with stdinRead open a write to a dead child would not give EPIPE.
    stdinRead.Reset();
    stdoutWrite.Reset();
    ::fcntl(stdinWrite.fd, F_SETFL, ::fcntl(stdinWrite.fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(stdoutRead.fd, F_SETFL, ::fcntl(stdoutRead.fd, F_GETFL) | O_NONBLOCK);

    std::string out;
    std::size_t written = 0;
    bool tooLong = false;
    bool timedOut = false;
    if (replay.empty()) {
        stdinWrite.Reset();
    }
    // Feed the replay and read the answer together: a child may answer before it has read
    // all of its input, and neither side may wait on a full pipe.
    while (stdoutRead.fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        std::array<pollfd, 2> fds{};
        fds[0] = {stdoutRead.fd, POLLIN, 0};
        fds[1] = {stdinWrite.fd, POLLOUT, 0};
        const nfds_t count = stdinWrite.fd >= 0 ? 2 : 1;
        // The milliseconds were rounded down, so one is added: with 3.7 ms left, left is 3 and
        // poll waits up to 4. Without it the loop would wake just before the deadline and spin.
        const int ready = ::poll(fds.data(), count, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) {
            timedOut = true;  // cannot wait on the child any more: treat it as hung
            break;
        }
        // Either the time ran out or a signal interrupted the wait; the loop start works out the
        // time left again.
        if (ready <= 0) {
            continue;
        }
        // An error or hang-up also leads to the write, whose EPIPE then closes this end.
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n =
                ::write(stdinWrite.fd, replay.data() + written, replay.size() - written);
            if (n > 0) {
                // A pipe may take only part of a large replay, so the next write goes on from
                // here.
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == replay.size()) {
                stdinWrite.Reset();  // all sent, or the child stopped reading (EPIPE)
            }
        }
        // A hang-up can arrive with bytes still in the pipe, so reading goes on until read returns
        // 0.
        if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t n = ::read(stdoutRead.fd, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                // Checked after each read, so out holds at most maxAnswer + 4096 bytes.
                if (out.size() > options.maxAnswer) {
                    tooLong = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                stdoutRead.Reset();  // the child closed its output: it is ending
            }
        }
    }
    stdinWrite.Reset();
    stdoutRead.Reset();
    // From here on the pid may be reaped: nobody else may signal it any more.
    if (track) {
        track(0);
    }

    int status = 0;
    bool reaped = false;
    if (!timedOut && !tooLong) {
        // The answer is complete; give the child the rest of its time to exit.
        auto pause = std::chrono::microseconds(50);
        while (!reaped) {
            // Polls and does not block, because a blocking waitpid could not keep to the deadline.
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) {
                reaped = r == pid;
                break;
            }
            if (Clock::now() >= deadline) {
                timedOut = true;
                break;
            }
            std::this_thread::sleep_for(pause);
            // The waits run 50, 100, 200, 400, 800, 1600 and then 2000 microseconds: a quick exit
            // is noticed soon, and a slow one costs little processor time.
            pause = std::min(pause * 2, std::chrono::microseconds(2000));
        }
    }
    if (!reaped) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        // Collects the killed child so that no zombie stays behind, trying again when a signal
        // interrupts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A child that answered but did not exit in time also ends here, and its answer is dropped.
    if (timedOut) {
        outcome.kind = VerifyOutcome::Kind::timedOut;
        outcome.error = fmt::format("no answer within {} ms", options.timeout.count());
        return finish();
    }
    if (tooLong) {
        outcome.kind = VerifyOutcome::Kind::crashed;
        outcome.error = fmt::format("answer longer than {} bytes", options.maxAnswer);
        return finish();
    }
    ReadAnswer(out, status, outcome);
    return finish();
}

VerifierPool::VerifierPool(Options options) : options_(std::move(options)) {
    // A setting of 0 still gives one worker. The threads start in the body, when the members that
    // Work uses are already built.
    const std::size_t workers = std::max<std::size_t>(1, options_.workers);
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

VerifierPool::~VerifierPool() {
    Close();
}

// False means there is no room, and done will not run. True means done gets an outcome: from a
// worker, from Close, or right here on the calling thread when the pool is closing.
bool VerifierPool::Submit(std::string replay, Done done) {
    {
        const std::lock_guard lock(mutex_);
        if (!closing_) {
            // A place is free when a verifier is idle or the waiting line has room.
            const std::size_t idle = threads_.size() - std::min(threads_.size(), running_);
            // With 4 workers, 3 of them busy, and a queue setting of 64, a post is refused once 65
            // jobs wait. With a setting of 0 a job gets in only if an idle worker is there to take
            // it.
            if (queue_.size() >= idle + options_.queue) {
                return false;
            }
            queue_.push_back(Job{std::move(replay), std::move(done)});
            wake_.notify_one();
            return true;
        }
    }
    // The lock is released by now, so done may call back into the pool.
    VerifyOutcome outcome;
    outcome.error = "the verifiers are shutting down";
    done(std::move(outcome));
    return true;
}

// Refuses new work, kills the running children, answers the waiting jobs and joins the workers. It
// must not be called from a done callback on a worker, which would then try to join itself.
void VerifierPool::Close() {
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(mutex_);
        if (closing_ && threads_.empty()) {
            return;
        }
        closing_ = true;
        // Taken out under the lock but answered after it, so the callbacks run unlocked. The
        // emptied queue is also what lets the workers return.
        dropped.swap(queue_);
        // Pids leave children_ before they are reaped, and both steps here hold the mutex, so a
        // listed pid still belongs to our child.
        for (const int pid : children_) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
    wake_.notify_all();
    for (Job& job : dropped) {
        VerifyOutcome outcome;
        outcome.error = "the verifiers are shutting down";
        job.done(std::move(outcome));
    }
    // Joined without the mutex, since each worker needs it to finish its current job.
    for (auto& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    const std::lock_guard lock(mutex_);
    // The empty list marks the close as complete, so a later call returns at the top.
    threads_.clear();
}

std::size_t VerifierPool::running() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

std::size_t VerifierPool::waiting() const {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

void VerifierPool::Work() {
    // A child that stops reading its input must not take the server down with SIGPIPE:
    // this thread gets EPIPE instead, and the pending signal is taken away after each run.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the same lock as the pop, so Submit never sees a job that is neither
            // waiting nor running.
            ++running_;
        }
        // Remembers the pid for the later call with 0, which does not say which child has ended.
        int mine = 0;
        VerifyOutcome outcome = RunOnce(options_, job.replay, [this, &mine](int pid) {
            const std::lock_guard lock(mutex_);
            if (pid != 0) {
                mine = pid;
                children_.push_back(pid);
                // Close kills only the pids listed when it ran. Both sides use the mutex, so a
                // child is either in that list or meets closing_ here.
                if (closing_) {
                    ::kill(-pid, SIGKILL);  // started as the pool closed
                }
            } else {
                std::erase(children_, mine);
            }
        });
        const timespec zero{0, 0};
        // The zero timeout makes this a check and not a wait; it fails at once when no SIGPIPE is
        // pending.
        while (sigtimedwait(&pipeSignal, nullptr, &zero) > 0) {
        }
        const bool answered = outcome.kind == VerifyOutcome::Kind::played ||
                              outcome.kind == VerifyOutcome::Kind::refused;
        bool closed = false;
        {
            const std::lock_guard lock(mutex_);
            --running_;
            closed = closing_;
        }
        // A real answer stands even during a close; only runs without one are turned into
        // unavailable.
        if (!answered && closed) {
            outcome.kind = VerifyOutcome::Kind::unavailable;  // killed by the close
            outcome.error = "the verifiers are shutting down";
        } else if (!answered) {
            log::Warn("verify", "verifier: {}", outcome.error);
        }
        // Runs on this worker without the lock, after running_ was lowered. The worker takes no
        // further job until it returns.
        job.done(std::move(outcome));
    }
}

}  // namespace vel::leaderboard
