// Race relay load: N two-player races through a velmora-race, each player streaming 10 frames
// of 8 KB a second; prints races held, frames relayed and latency.
//
//   bench_race [--races N] [--seconds S] [--threads T] [--frame-bytes B]
//              [--service-cpus LIST] [--client-cpus LIST] [--service-threads L]
//              [--nodes K --redis HOST:PORT] [--quick-match]
//
// LIST is a cpu list as taskset takes it ("0-3", "0,2,4-5"). The service and the load
// generator are pinned only where a list is given; nothing else is forced. The service runs
// L event loops (default: one per service cpu, else the service's own default). With
// --nodes, K services share the Redis room directory; each race's players enter through two
// different nodes, so every join is redirected to the node that holds the room. With
// --quick-match the second players find their rooms by quick match and its time is printed.
//
// The service runs as a child process; it is stopped however the bench ends: a normal end, an
// error, an exception, Ctrl-C or a kill, and (through the parent-death signal) a crash.
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "platform/io/Log.hpp"
#include "platform/net/RaceClient.hpp"
#include "server/race/RaceStatusQuery.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vel::net::RaceClient;

// Filled and range-checked by main, then read without locks by the client threads, so it must not
// change once they run.
struct Options {
    int races = 500;
    double seconds = 10;
    int threads = 6;
    // The first 8 bytes carry the send time; the command line enforces a minimum of 16.
    std::size_t frameBytes = 8192;
    std::string serviceCpus;  // empty: wherever the kernel puts it
    std::string clientCpus;   // likewise
    int serviceThreads = 0;   // 0: one per service cpu, or the service's default
    int nodes = 1;
    // Needed only with more than one node; when empty, main falls back to VELMORA_TEST_REDIS.
    std::string redis;
    bool quickMatch = false;
};

// A run of `n` free UDP ports (a node's loops take port .. port + n - 1).
std::uint16_t FreeUdpPorts(int n, std::uint16_t after) {
    // Tries blocks of n ports one after another and takes the first in which every port can be
    // bound on loopback. The probe sockets are closed again, so the result reserves nothing. 0
    // means no block was free below the limit.
    for (int base = std::max<int>(after, 20000); base + n < 65000; base += n) {
        bool all = true;
        for (int i = 0; i < n && all; ++i) {
            int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(base + i));
            all = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
        }
        if (all) return static_cast<std::uint16_t>(base);
    }
    return 0;
}

// A taskset-style cpu list ("0-3,6,8-9") as a cpu set; false when it is not one.
bool ParseCpuList(const std::string& text, cpu_set_t& set) {
    CPU_ZERO(&set);
    std::stringstream in(text);
    std::string part;
    bool any = false;
    while (std::getline(in, part, ',')) {
        int lo = -1, hi = -1;
        char dash = 0;
        std::stringstream range(part);
        // "2-5" gives lo 2 and hi 5, and "3" gives 3 for both. An empty part, a negative number, a
        // reversed range such as "5-2" or trailing text such as "0-3:2" rejects the whole list.
        if (!(range >> lo) || lo < 0) return false;
        hi = lo;
        if (range >> dash) {
            if (dash != '-' || !(range >> hi) || hi < lo) return false;
        }
        if (!range.eof() && range.peek() != EOF) return false;
        // CPU_SET may only be given numbers below CPU_SETSIZE.
        if (hi >= CPU_SETSIZE) return false;
        for (int c = lo; c <= hi; ++c) CPU_SET(c, &set);
        any = true;
    }
    // Stays false for an empty text, so an empty list is not a valid one; callers test for
    // "unpinned" first.
    return any;
}

// Send times travel inside the frames and are compared on arrival. That works because both players
// live in this process and share one steady clock.
std::uint64_t NowNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count());
}

// Reads user plus system time from /proc, or 0 when the process has no readable entry. With 100
// ticks per second, 150 + 50 ticks give 2.0 s.
double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    // The command name in parentheses may itself hold spaces or brackets, so fields are counted
    // from the last ')'. Skipping ") " lands on field 3, which is why the loop below starts at 3;
    // 14 and 15 are the two times in clock ticks.
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One client and its counts. Its client thread works on it until the thread hands it over, and
// RunBench reads it after the join. The callbacks hold its raw address, so it lives behind a
// unique_ptr and may change vectors but not be copied or moved itself.
struct Player {
    RaceClient client;
    int race = 0;
    bool master = false;
    // 0 until the service reports the object this player owns; nothing is streamed before that.
    std::uint32_t myObject = 0;
    // Takes the result of the creation call, so a refused request is tried again on the next pass.
    bool objectRequested = false;
    std::uint64_t nextSendNs = 0;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    // One entry per frame received while measuring, in microseconds.
    std::vector<std::uint32_t> latenciesUs;
    std::uint64_t matchStartNs = 0;  // first quick-match request
    std::uint32_t matchUs = 0;       // until in a room of two
    int matchRetries = 0;
    // Earliest time for the next quick-match request, pushed back after a failed one.
    std::uint64_t retryAtNs = 0;
};

// Signals between RunBench and the client threads, in the order mastersIn, ready, go, measuring,
// stop. threads is a plain int because it is set before the first thread starts.
struct Shared {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    std::atomic<int> mastersIn{0};  // threads whose masters all made their rooms
    int threads = 0;
};

// Runs the races first .. first + count - 1 in three phases: connect and fill the rooms, wait for
// go while still polling, then stream until stop. The players are handed to out at the end, so
// their counts and room names outlive the thread.
void RunThread(const Options& opt, const std::vector<std::uint16_t>& ports, int first, int count,
               Shared& shared, std::vector<std::unique_ptr<Player>>& out, std::mutex& outMutex) {
    std::vector<std::unique_ptr<Player>> players;
    for (int r = first; r < first + count; ++r)
        for (int side = 0; side < 2; ++side) {
            auto p = std::make_unique<Player>();
            p->race = r;
            p->master = side == 0;
            Player* raw = p.get();
            auto& cb = p->client.callbacks();
            cb.onJoinRandomFailed = [raw](const std::string&) {
                raw->matchRetries++;
                raw->retryAtNs = NowNs() + 20'000'000;  // rooms are still being made
            };
            cb.onObjectCreated = [raw](const vel::net::RaceObject& o) {
                // Objects of the other player are reported here too, so the owner is checked
                // before the id is kept.
                if (o.ownerId == raw->client.LocalId()) raw->myObject = o.id;
            };
            cb.onStreamFrame = [raw, &shared](const vel::net::RaceObject&,
                                              std::span<const std::uint8_t> f) {
                // Frames count by arrival: one that lands outside the measured window is ignored,
                // as is one too short to hold a send time.
                if (!shared.measuring.load(std::memory_order_relaxed) || f.size() < 8) return;
                std::uint64_t t = 0;
                std::memcpy(&t, f.data(), 8);
                raw->received++;
                raw->latenciesUs.push_back(static_cast<std::uint32_t>((NowNs() - t) / 1000));
            };
            vel::net::RaceClientOptions o;
            o.playerName = "p" + std::to_string(r) + "_" + std::to_string(side);
            o.connectTimeoutMs = 15000;
            o.roomListRefreshMs = 0;
            // Each race's two players enter through two different nodes.
            const std::size_t node =
                (static_cast<std::size_t>(r) + static_cast<std::size_t>(side)) % ports.size();
            // With two nodes, race 3 sends its master to node 1 and its second player to node 0.
            // With one node both get node 0.
            p->client.Connect("127.0.0.1", ports[node], o);
            players.push_back(std::move(p));
        }
    // Set up: masters create their rooms, the others join and everyone creates its object.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    bool allReady = false;
    bool mastersCounted = false;
    while (!allReady && Clock::now() < deadline) {
        allReady = true;
        bool mastersIn = true;
        // Quick-match players wait until every thread's masters have rooms; asking earlier would
        // mostly measure room creation.
        const bool joinersGo = shared.mastersIn.load() == shared.threads;
        // Players were added in pairs, master at the even index and partner right after, so for a
        // second player players[i - 1] is the master of its own race.
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& p = *players[i];
            p.client.Poll();
            const std::string room = "race-" + std::to_string(p.race);
            if (p.master && !p.client.InRoom()) mastersIn = false;
            if (p.client.InLobby()) {
                if (p.master)
                    p.client.CreateRoom(room, 2);
                else if (opt.quickMatch && joinersGo && NowNs() >= p.retryAtNs) {
                    // The clock starts at the first accepted request and is not restarted, so the
                    // match time includes failed attempts and their 20 ms pauses.
                    if (p.client.JoinRandomRoom() && p.matchStartNs == 0) p.matchStartNs = NowNs();
                } else if (!opt.quickMatch && players[i - 1]->client.InRoom())
                    p.client.JoinRoom(room);
            }
            if (!p.master && p.matchStartNs && !p.matchUs && p.client.InRoom())
                p.matchUs = static_cast<std::uint32_t>((NowNs() - p.matchStartNs) / 1000);
            if (p.client.InRoom() && !p.objectRequested)
                p.objectRequested =
                    p.client.CreateNetworkObject(p.master ? "PreSyncServer" : "PreSyncClient");
            // A player is ready once its own object exists and it sees two players in the room;
            // one that isn't keeps the whole thread in this loop until the deadline.
            if (p.myObject == 0 || p.client.RoomPlayerCount() != 2) allReady = false;
        }
        // Counted once per thread. Adding on every pass would push the total beyond
        // shared.threads, and the equality test for joinersGo would fail.
        if (mastersIn && !mastersCounted) {
            mastersCounted = true;
            shared.mastersIn.fetch_add(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A thread that ran out of time adds nothing, but it still goes on to stream with the players
    // it has.
    shared.ready.fetch_add(allReady ? 1 : 0);
    // Polling goes on while other threads finish, so that the clients keep handling their traffic.
    while (!shared.go) {
        for (auto& p : players) p->client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stream: every player sends a frame every 100 ms, starts staggered over the first 100 ms.
    std::vector<std::uint8_t> frame(opt.frameBytes, 0x5a);
    const std::uint64_t period = 100'000'000;
    // Spreads the first sends evenly over one period: four players start at 0, 25, 50 and 75 ms,
    // so the load doesn't come in bursts.
    std::uint64_t start = NowNs();
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i]->nextSendNs = start + (period * i) / players.size();
    while (!shared.stop) {
        std::uint64_t now = NowNs();
        for (auto& pp : players) {
            Player& p = *pp;
            if (now >= p.nextSendNs && p.myObject) {
                // Read again just before sending, because now was taken at the start of the pass
                // and would add the time spent on earlier players to the latency.
                std::uint64_t t = NowNs();
                std::memcpy(frame.data(), &t, 8);
                // The frame is sent whether or not measuring is on; the flag only decides if it
                // counts.
                if (p.client.SendStreamFrame(p.myObject, frame) &&
                    shared.measuring.load(std::memory_order_relaxed))
                    p.sent++;
                // Advancing from the planned time instead of from now keeps the average at 10 per
                // second: a late thread catches up on the following passes.
                p.nextSendNs += period;
            }
            p.client.Poll();
        }
    }
    // All client threads append to the same vector, in whatever order they finish.
    std::lock_guard lock(outMutex);
    for (auto& p : players) out.push_back(std::move(p));
}

// The service child; volatile so the signal handler sees it.
volatile sig_atomic_t gChild = 0;

// Uses only calls allowed in a signal handler. Restoring the default action and raising the signal
// again makes the process end by that signal, so its caller sees the true cause.
extern "C" void StopChildAndDie(int sig) {
    if (gChild > 0) kill(static_cast<pid_t>(gChild), SIGTERM);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Starts `argv` as a child that dies with this process, and stops it when it goes out of scope.
class ServiceChild {
  public:
    explicit ServiceChild(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Taken before the fork, since the child can't learn its original parent's pid afterwards
        // if that parent is already gone.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Killed with us even when we crash or get SIGKILL; the check closes the window
            // in which the parent died before prctl ran.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            // Searches PATH, which the "taskset" prefix relies on. If it fails the child exits
            // with 127, which shows up in Running, not in Started.
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid_ > 0) gChild = pid_;
    }
    ~ServiceChild() { Stop(); }
    // A copy would own the same pid and stop it a second time.
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // False when the child already ended (it could not start or it crashed).
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t pid() const { return pid_; }

    // May be called again without effect, as pid_ becomes -1: RunBench calls it before the report
    // and the destructor calls it later.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300; ++i) {  // up to 3 s for a clean stop, then no more waiting
            // 0 means the child is still running; any other result means it was reaped or can't be
            // waited for.
            if (waitpid(pid_, &status, WNOHANG) != 0) break;
            // After 300 checks 10 ms apart the child is killed, and the blocking wait then reaps
            // it.
            if (i == 299) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        gChild = 0;
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// Declared here for main and defined below it; the unnamed namespaces of one source file are the
// same namespace.
int RunBench(const Options& opt);

}  // namespace

// Checks the options before starting anything. Option combinations or cpu lists it rejects return
// 2, and a failed run returns 1.
int main(int argc, char** argv) {
    vel::log::SetLevel(vel::log::Level::Warn);  // thousands of clients: only their trouble
    Options opt;
    CLI::App app{"bench_race: two-player races through a velmora-race started for the run"};
    app.add_option("--races", opt.races, "concurrent races")->check(CLI::Range(1, 100000));
    app.add_option("--seconds", opt.seconds, "measured time")->check(CLI::Range(0.1, 3600.0));
    app.add_option("--threads", opt.threads, "client threads")->check(CLI::Range(1, 256));
    app.add_option("--frame-bytes", opt.frameBytes, "bytes per live-picture frame")
        ->check(CLI::Range(std::size_t{16}, vel::race::kMaxPayloadBytes));
    app.add_option("--service-cpus", opt.serviceCpus,
                   "pin the service to these cpus (taskset list, e.g. 0-3); default: unpinned");
    app.add_option("--client-cpus", opt.clientCpus,
                   "pin the load generator to these cpus (e.g. 4-7); default: unpinned");
    app.add_option("--service-threads", opt.serviceThreads,
                   "event loops per service (default: one per --service-cpus cpu)")
        ->check(CLI::Range(0, 256));
    app.add_option("--nodes", opt.nodes, "services sharing one Redis room directory")
        ->check(CLI::Range(1, 16));
    app.add_option("--redis", opt.redis,
                   "Redis HOST:PORT for --nodes (default: $VELMORA_TEST_REDIS)");
    app.add_flag("--quick-match", opt.quickMatch,
                 "second players find their rooms by quick match; prints its time");
    CLI11_PARSE(app, argc, argv);
    // The command line wins; the environment is used only when --redis was not given.
    if (opt.redis.empty() && std::getenv("VELMORA_TEST_REDIS"))
        opt.redis = std::getenv("VELMORA_TEST_REDIS");
    if (opt.nodes > 1 && opt.redis.empty()) {
        std::fprintf(stderr,
                     "bench_race: --nodes needs --redis (or VELMORA_TEST_REDIS; see "
                     "scripts/test-redis.sh)\n");
        return 2;
    }
    cpu_set_t check;
    // Both lists are checked here, before any process starts, so RunBench can parse them again
    // without testing the result.
    for (const std::string* list : {&opt.serviceCpus, &opt.clientCpus}) {
        if (!list->empty() && !ParseCpuList(*list, check)) {
            std::fprintf(stderr, "bench_race: \"%s\" is not a cpu list (like 0-3 or 0,2,4-5)\n",
                         list->c_str());
            return 2;
        }
    }
    // Installed before the first service starts, so there is no moment with a child and no
    // handler.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
        signal(sig, StopChildAndDie);
    // Catching the exception makes the stack unwind, which runs the ServiceChild destructors;
    // without a handler that unwinding isn't guaranteed.
    try {
        return RunBench(opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_race: %s\n", e.what());
        return 1;
    }
}

namespace {

// "0-3" gives 4; an empty or invalid list gives 0, which RunBench reads as "no count given".
int CpuCount(const std::string& list) {
    cpu_set_t set;
    return list.empty() || !ParseCpuList(list, set) ? 0 : CPU_COUNT(&set);
}

// Starts the services, pins itself, launches the client threads, measures one window between two
// status queries and prints the figures. Services are held by unique_ptr, so an early return stops
// those already started.
int RunBench(const Options& opt) {
    const int loops = opt.serviceThreads > 0 ? opt.serviceThreads : CpuCount(opt.serviceCpus);
    // When the service picks its own number of loops, as many ports as there are hardware threads
    // are set aside for it.
    const int portsPerNode =
        loops > 0 ? loops : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    // The pid in the prefix keeps simultaneous runs on one Redis from seeing each other's rooms.
    const std::string prefix = "bench:" + std::to_string(getpid()) + ":";
    std::vector<std::unique_ptr<ServiceChild>> services;
    std::vector<std::uint16_t> ports;
    std::uint16_t nextPort = 20000;
    for (int n = 0; n < opt.nodes; ++n) {
        const std::uint16_t port = FreeUdpPorts(portsPerNode, nextPort);
        // The next search starts past this block, because the service just launched may not have
        // bound its ports yet and they would still look free.
        nextPort = static_cast<std::uint16_t>(port + portsPerNode);
        std::vector<std::string> command;
        // taskset replaces itself with the service, so the child's pid is the service's own and
        // works for both signals and CPU time.
        if (!opt.serviceCpus.empty()) command = {"taskset", "-c", opt.serviceCpus};
        for (const std::string& arg :
             {std::string(VELMORA_RACE_BIN), std::string("--listen"),
              "127.0.0.1:" + std::to_string(port), std::string("--max-peers-per-address"),
              std::to_string(opt.races * 2 + 16), std::string("--log-level"), std::string("warn")})
            command.push_back(arg);
        if (loops > 0) command.insert(command.end(), {"--threads", std::to_string(loops)});
        if (opt.nodes > 1)
            command.insert(command.end(),
                           {"--redis", opt.redis, "--redis-prefix", prefix, "--public-host",
                            "127.0.0.1", "--node-id", "bench" + std::to_string(n)});
        services.push_back(std::make_unique<ServiceChild>(command));
        if (!services.back()->Started()) {
            std::fprintf(stderr, "bench_race: cannot start %s\n", command.front().c_str());
            return 1;
        }
        ports.push_back(port);
    }
    const std::uint16_t port = ports.front();
    auto serviceCpu = [&] {
        double sum = 0;
        for (auto& sv : services) sum += CpuSeconds(sv->pid());
        return sum;
    };
    if (!opt.clientCpus.empty()) {
        cpu_set_t set;
        ParseCpuList(opt.clientCpus, set);
        // Done after the services were forked and before the client threads exist: threads inherit
        // this mask, and the services must not.
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::fprintf(stderr, "bench_race: cannot pin the load generator to cpus %s\n",
                         opt.clientCpus.c_str());
            return 1;
        }
    }
    // Leaves time for a failed exec or an early exit to show before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!std::all_of(services.begin(), services.end(), [](auto& sv) { return sv->Running(); })) {
        std::fprintf(stderr, "bench_race: the service did not start (cpus %s)\n",
                     opt.serviceCpus.empty() ? "unpinned" : opt.serviceCpus.c_str());
        return 1;
    }

    // Declared before players, so it is destroyed after them: the clients' callbacks keep a
    // reference to it.
    Shared shared;
    std::mutex outMutex;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::thread> threads;
    // Both divisions round up. 500 races on 6 threads give 84 each, with 80 for the last. 10 races
    // on 6 threads give 2 each, so only 5 threads start, and shared.threads must be that 5 or
    // mastersIn would never reach it.
    const int per = (opt.races + opt.threads - 1) / opt.threads;
    shared.threads = (opt.races + per - 1) / per;
    int launched = 0;
    for (int t = 0; t < opt.threads && launched < opt.races; ++t) {
        int count = std::min(per, opt.races - launched);
        threads.emplace_back(RunThread, std::cref(opt), std::cref(ports), launched, count,
                             std::ref(shared), std::ref(players), std::ref(outMutex));
        launched += count;
    }
    // Ten seconds longer than the threads' own set-up deadline. When it passes the run goes ahead
    // anyway, and incomplete races show up as not held.
    auto setupDeadline = Clock::now() + std::chrono::seconds(70);
    while (shared.ready.load() < static_cast<int>(threads.size()) && Clock::now() < setupDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shared.go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // warm-up
    std::string err;
    auto before = vel::race::QueryStatus("127.0.0.1", port, 3000, err);
    // CPU time is read after the first status query and before the second, so neither query falls
    // inside the CPU window.
    double cpu0 = serviceCpu();
    auto t0 = Clock::now();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.seconds));
    shared.measuring = false;
    // Rates use the measured time, since a sleep may last longer than asked.
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu1 = serviceCpu();
    auto after = vel::race::QueryStatus("127.0.0.1", port, 3000, err);
    // Where the rooms are: per node, and per loop of each node.
    std::vector<std::string> spread;
    // Asked before stop, while the rooms are still populated. A node that gives no answer becomes
    // "{}", which is reported below as having no status.
    for (auto nodePort : ports) {
        auto st = vel::race::QueryStatus("127.0.0.1", nodePort, 3000, err);
        spread.push_back(st ? *st : std::string("{}"));
    }
    shared.stop = true;
    // After the joins no thread touches players any more, so the rest reads it without the lock.
    for (auto& t : threads) t.join();
    for (auto& sv : services) sv->Stop();

    // Pairs by room: with quick match a player's partner is whoever shares its room.
    std::sort(players.begin(), players.end(), [](auto& a, auto& b) {
        const auto& ra = a->client.RoomName();
        const auto& rb = b->client.RoomName();
        // Within a room the master sorts first, as true > false.
        return ra != rb ? ra < rb : a->master > b->master;
    });
    std::vector<std::uint32_t> lat, match;
    std::uint64_t sent = 0, received = 0;
    int held = 0, retries = 0;
    for (auto& p : players) {
        if (p->matchUs) match.push_back(p->matchUs);
        retries += p->matchRetries;
    }
    for (std::size_t i = 0; i + 1 < players.size(); i += 2) {
        Player& a = *players[i];
        Player& b = *players[i + 1];
        if (a.client.RoomName() != b.client.RoomName() || a.client.RoomName().empty()) {
            sent += a.sent;
            received += a.received;
            // With the loop's += 2 this moves on by one: from 4 to 3, then to 5. At 0 the unsigned
            // index wraps around and comes back to 1.
            --i;  // a has no partner; pair b with the next
            continue;
        }
        sent += a.sent + b.sent;
        received += a.received + b.received;
        // A race is held if both sides are still connected and each received at least 90% of what
        // the other sent: 100 sent needs 90 received. The sent > 0 tests keep a silent pair from
        // passing as 0 >= 0.
        bool ok = a.client.IsConnected() && b.client.IsConnected() && a.sent > 0 && b.sent > 0 &&
                  b.received >= a.sent * 9 / 10 && a.received >= b.sent * 9 / 10;
        held += ok;
        lat.insert(lat.end(), a.latenciesUs.begin(), a.latenciesUs.end());
        lat.insert(lat.end(), b.latenciesUs.begin(), b.latenciesUs.end());
    }
    std::sort(lat.begin(), lat.end());
    std::sort(match.begin(), match.end());
    // Expects sorted microseconds and returns milliseconds. For 200 samples, q = 0.99 picks index
    // 198; the min keeps q near 1 inside the vector, and an empty one gives 0.
    auto pctOf = [](const std::vector<std::uint32_t>& v, double q) -> double {
        if (v.empty()) return 0;
        return v[std::min(v.size() - 1,
                          static_cast<std::size_t>(q * static_cast<double>(v.size())))] /
               1000.0;
    };
    auto pct = [&](double q) { return pctOf(lat, q); };
    std::printf("races requested          %d\n", opt.races);
    std::printf("races held (>=90%% frames) %d\n", held);
    std::printf("frame size               %zu bytes, 10 per second per player\n", opt.frameBytes);
    std::printf("frames sent / delivered  %llu / %llu (%.1f%%)\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
                sent ? 100.0 * static_cast<double>(received) / static_cast<double>(sent) : 0.0);
    std::printf("frames relayed per sec   %.0f (delivered to players)\n",
                static_cast<double>(received) / elapsed);
    if (before && after) {
        // Finds "key": in the status text and reads the number after it; the 3 stands for two
        // quotes and the colon. A missing key gives 0.
        auto grab = [](const std::string& j, const char* key) -> double {
            auto p = j.find(std::string("\"") + key + "\":");
            return p == std::string::npos ? 0 : std::stod(j.substr(p + std::strlen(key) + 3));
        };
        // The counters run from the service's start, so the rate comes from the difference between
        // the two queries.
        std::printf(
            "service relayed per sec  %.0f, superseded per sec %.0f (node 0)\n",
            (grab(*after, "framesRelayed") - grab(*before, "framesRelayed")) / elapsed,
            (grab(*after, "framesSuperseded") - grab(*before, "framesSuperseded")) / elapsed);
    }
    std::printf("latency through service  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.5),
                pct(0.99), lat.empty() ? 0.0 : lat.back() / 1000.0);
    if (opt.quickMatch)
        std::printf(
            "quick match              %zu matched, p50 %.2f ms, p99 %.2f ms, max %.2f ms, "
            "%d retries\n",
            match.size(), pctOf(match, 0.5), pctOf(match, 0.99),
            match.empty() ? 0.0 : match.back() / 1000.0, retries);
    for (std::size_t n = 0; n < spread.size(); ++n) {
        // Parsing with exceptions off turns bad text into a discarded value, so one broken answer
        // costs one line of the report and not the rest.
        const auto j = nlohmann::json::parse(spread[n], nullptr, false);
        if (j.is_discarded() || !j.contains("roomCount")) {
            std::printf("node %zu                   no status\n", n);
            continue;
        }
        std::string perLoop;
        for (const auto& l : j.value("loops", nlohmann::json::array()))
            perLoop += (perLoop.empty() ? "" : " ") + std::to_string(l.value("rooms", 0));
        std::printf("node %zu rooms             %d (per loop: %s), redirects %llu\n", n,
                    j.value("roomCount", 0), perLoop.c_str(),
                    static_cast<unsigned long long>(j.value("redirects", 0ULL)));
    }
    // Summed over all nodes, so it can exceed 100: 15 CPU seconds in a 10 s window print 150%.
    std::printf("service CPU              %.0f%% of one core (cpus %s; clients on cpus %s)\n",
                100.0 * (cpu1 - cpu0) / elapsed,
                opt.serviceCpus.empty() ? "unpinned" : opt.serviceCpus.c_str(),
                opt.clientCpus.empty() ? "unpinned" : opt.clientCpus.c_str());
    return 0;
}

}  // namespace
