// Race relay load: N two-player races through a velmora-race, each player streaming 10 frames
// of 8 KB a second; prints races held, frames relayed and latency.
//
//   bench_race [--races N] [--seconds S] [--threads T] [--frame-bytes B]
//              [--service-cpus LIST] [--client-cpus LIST]
//
// LIST is a cpu list as taskset takes it ("0-3", "0,2,4-5"). The service and the load
// generator are pinned only where a list is given; nothing else is forced.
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

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include "platform/io/Log.hpp"
#include "platform/net/RaceClient.hpp"
#include "server/race/RaceStatusQuery.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using vel::net::RaceClient;

struct Options {
    int races = 500;
    double seconds = 10;
    int threads = 6;
    std::size_t frameBytes = 8192;
    std::string serviceCpus;  // empty: wherever the kernel puts it
    std::string clientCpus;   // likewise
};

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
        if (!(range >> lo) || lo < 0) return false;
        hi = lo;
        if (range >> dash) {
            if (dash != '-' || !(range >> hi) || hi < lo) return false;
        }
        if (!range.eof() && range.peek() != EOF) return false;
        if (hi >= CPU_SETSIZE) return false;
        for (int c = lo; c <= hi; ++c) CPU_SET(c, &set);
        any = true;
    }
    return any;
}

std::uint64_t NowNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count());
}

std::uint16_t FreeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

double CpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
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

struct Player {
    RaceClient client;
    int race = 0;
    bool master = false;
    std::uint32_t myObject = 0;
    bool objectRequested = false;
    std::uint64_t nextSendNs = 0;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    std::vector<std::uint32_t> latenciesUs;
};

struct Shared {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
};

void RunThread(const Options& opt, std::uint16_t port, int first, int count, Shared& shared,
               std::vector<std::unique_ptr<Player>>& out, std::mutex& outMutex) {
    std::vector<std::unique_ptr<Player>> players;
    for (int r = first; r < first + count; ++r)
        for (int side = 0; side < 2; ++side) {
            auto p = std::make_unique<Player>();
            p->race = r;
            p->master = side == 0;
            Player* raw = p.get();
            auto& cb = p->client.callbacks();
            cb.onObjectCreated = [raw](const vel::net::RaceObject& o) {
                if (o.ownerId == raw->client.LocalId()) raw->myObject = o.id;
            };
            cb.onStreamFrame = [raw, &shared](const vel::net::RaceObject&,
                                              std::span<const std::uint8_t> f) {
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
            p->client.Connect("127.0.0.1", port, o);
            players.push_back(std::move(p));
        }
    // Set up: masters create their rooms, the others join and everyone creates its object.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    bool allReady = false;
    while (!allReady && Clock::now() < deadline) {
        allReady = true;
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& p = *players[i];
            p.client.Poll();
            const std::string room = "race-" + std::to_string(p.race);
            if (p.client.InLobby()) {
                if (p.master)
                    p.client.CreateRoom(room, 2);
                else if (players[i - 1]->client.InRoom())
                    p.client.JoinRoom(room);
            }
            if (p.client.InRoom() && !p.objectRequested)
                p.objectRequested =
                    p.client.CreateNetworkObject(p.master ? "PreSyncServer" : "PreSyncClient");
            if (p.myObject == 0 || p.client.RoomPlayerCount() != 2) allReady = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    shared.ready.fetch_add(allReady ? 1 : 0);
    while (!shared.go) {
        for (auto& p : players) p->client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stream: every player sends a frame every 100 ms, starts staggered over the first 100 ms.
    std::vector<std::uint8_t> frame(opt.frameBytes, 0x5a);
    const std::uint64_t period = 100'000'000;
    std::uint64_t start = NowNs();
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i]->nextSendNs = start + (period * i) / players.size();
    while (!shared.stop) {
        std::uint64_t now = NowNs();
        for (auto& pp : players) {
            Player& p = *pp;
            if (now >= p.nextSendNs && p.myObject) {
                std::uint64_t t = NowNs();
                std::memcpy(frame.data(), &t, 8);
                if (p.client.SendStreamFrame(p.myObject, frame) &&
                    shared.measuring.load(std::memory_order_relaxed))
                    p.sent++;
                p.nextSendNs += period;
            }
            p.client.Poll();
        }
    }
    std::lock_guard lock(outMutex);
    for (auto& p : players) out.push_back(std::move(p));
}

// The service child; volatile so the signal handler sees it.
volatile sig_atomic_t gChild = 0;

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
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Killed with us even when we crash or get SIGKILL; the check closes the window
            // in which the parent died before prctl ran.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid_ > 0) gChild = pid_;
    }
    ~ServiceChild() { Stop(); }
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // False when the child already ended (it could not start or it crashed).
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t pid() const { return pid_; }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300; ++i) {  // up to 3 s for a clean stop, then no more waiting
            if (waitpid(pid_, &status, WNOHANG) != 0) break;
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

int RunBench(const Options& opt);

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::warn);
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
    CLI11_PARSE(app, argc, argv);
    cpu_set_t check;
    for (const std::string* list : {&opt.serviceCpus, &opt.clientCpus}) {
        if (!list->empty() && !ParseCpuList(*list, check)) {
            std::fprintf(stderr, "bench_race: \"%s\" is not a cpu list (like 0-3 or 0,2,4-5)\n",
                         list->c_str());
            return 2;
        }
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
        signal(sig, StopChildAndDie);
    try {
        return RunBench(opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_race: %s\n", e.what());
        return 1;
    }
}

namespace {

int RunBench(const Options& opt) {
    const std::uint16_t port = FreeUdpPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> command;
    if (!opt.serviceCpus.empty()) command = {"taskset", "-c", opt.serviceCpus};
    for (const std::string& arg :
         {std::string(VELMORA_RACE_BIN), std::string("--listen"), listen,
          std::string("--max-peers-per-address"), std::to_string(opt.races * 2 + 16),
          std::string("--log-level"), std::string("warn")})
        command.push_back(arg);
    ServiceChild service(command);
    if (!service.Started()) {
        std::fprintf(stderr, "bench_race: cannot start %s\n", command.front().c_str());
        return 1;
    }
    const pid_t pid = service.pid();
    if (!opt.clientCpus.empty()) {
        cpu_set_t set;
        ParseCpuList(opt.clientCpus, set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::fprintf(stderr, "bench_race: cannot pin the load generator to cpus %s\n",
                         opt.clientCpus.c_str());
            return 1;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!service.Running()) {
        std::fprintf(stderr, "bench_race: the service did not start (cpus %s)\n",
                     opt.serviceCpus.empty() ? "unpinned" : opt.serviceCpus.c_str());
        return 1;
    }

    Shared shared;
    std::mutex outMutex;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::thread> threads;
    const int per = (opt.races + opt.threads - 1) / opt.threads;
    int launched = 0;
    for (int t = 0; t < opt.threads && launched < opt.races; ++t) {
        int count = std::min(per, opt.races - launched);
        threads.emplace_back(RunThread, std::cref(opt), port, launched, count, std::ref(shared),
                             std::ref(players), std::ref(outMutex));
        launched += count;
    }
    auto setupDeadline = Clock::now() + std::chrono::seconds(70);
    while (shared.ready.load() < static_cast<int>(threads.size()) && Clock::now() < setupDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shared.go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // warm-up
    std::string err;
    auto before = vel::race::QueryStatus("127.0.0.1", port, 3000, err);
    double cpu0 = CpuSeconds(pid);
    auto t0 = Clock::now();
    shared.measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(opt.seconds));
    shared.measuring = false;
    double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu1 = CpuSeconds(pid);
    auto after = vel::race::QueryStatus("127.0.0.1", port, 3000, err);
    shared.stop = true;
    for (auto& t : threads) t.join();
    service.Stop();

    std::sort(players.begin(), players.end(), [](auto& a, auto& b) {
        return a->race != b->race ? a->race < b->race : a->master > b->master;
    });
    std::vector<std::uint32_t> lat;
    std::uint64_t sent = 0, received = 0;
    int held = 0;
    for (std::size_t i = 0; i + 1 < players.size(); i += 2) {
        Player& a = *players[i];
        Player& b = *players[i + 1];
        sent += a.sent + b.sent;
        received += a.received + b.received;
        bool ok = a.client.IsConnected() && b.client.IsConnected() && a.sent > 0 && b.sent > 0 &&
                  b.received >= a.sent * 9 / 10 && a.received >= b.sent * 9 / 10;
        held += ok;
        lat.insert(lat.end(), a.latenciesUs.begin(), a.latenciesUs.end());
        lat.insert(lat.end(), b.latenciesUs.begin(), b.latenciesUs.end());
    }
    std::sort(lat.begin(), lat.end());
    auto pct = [&](double q) -> double {
        if (lat.empty()) return 0;
        return lat[std::min(lat.size() - 1, static_cast<std::size_t>(q * lat.size()))] / 1000.0;
    };
    std::printf("races requested          %d\n", opt.races);
    std::printf("races held (>=90%% frames) %d\n", held);
    std::printf("frame size               %zu bytes, 10 per second per player\n", opt.frameBytes);
    std::printf("frames sent / delivered  %llu / %llu (%.1f%%)\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
                sent ? 100.0 * static_cast<double>(received) / static_cast<double>(sent) : 0.0);
    std::printf("frames relayed per sec   %.0f (delivered to players)\n",
                static_cast<double>(received) / elapsed);
    if (before && after) {
        auto grab = [](const std::string& j, const char* key) -> double {
            auto p = j.find(std::string("\"") + key + "\":");
            return p == std::string::npos ? 0 : std::stod(j.substr(p + std::strlen(key) + 3));
        };
        std::printf(
            "service relayed per sec  %.0f, superseded per sec %.0f\n",
            (grab(*after, "framesRelayed") - grab(*before, "framesRelayed")) / elapsed,
            (grab(*after, "framesSuperseded") - grab(*before, "framesSuperseded")) / elapsed);
    }
    std::printf("latency through service  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.5),
                pct(0.99), lat.empty() ? 0.0 : lat.back() / 1000.0);
    std::printf("service CPU              %.0f%% of one core (cpus %s; clients on cpus %s)\n",
                100.0 * (cpu1 - cpu0) / elapsed,
                opt.serviceCpus.empty() ? "unpinned" : opt.serviceCpus.c_str(),
                opt.clientCpus.empty() ? "unpinned" : opt.clientCpus.c_str());
    return 0;
}

}  // namespace
