// velmora-server: the leaderboard web server's command line.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>  // before Asio: Boost 1.74 uses std::exchange without it
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "platform/io/Log.hpp"
#include "server/leaderboard/DailyPool.hpp"
#include "server/leaderboard/HttpServer.hpp"
#include "server/leaderboard/LeaderboardService.hpp"
#include "server/leaderboard/Metrics.hpp"
#include "server/leaderboard/RankingCache.hpp"
#include "server/leaderboard/ScoreStore.hpp"
#include "server/leaderboard/ServerSettings.hpp"
#include "server/leaderboard/VerifierPool.hpp"

using namespace vel::leaderboard;

namespace {

// Where the shipped pools are looked for when neither --daily nor daily_file names a
// file: the game's data folder (VELMORA_DATA_DIR, as for the game), the data folder next
// to the program or in its installed share folder, the data folder this build came
// from, then ./data.
std::vector<std::filesystem::path> DefaultDailyFiles() {
    // The order of the pushes is the order of preference, since main takes the first candidate
    // that is a regular file. Nothing is checked for existence here.
    const std::filesystem::path relative = std::filesystem::path("server") / "daily.json";
    std::vector<std::filesystem::path> out;
    // A variable that is set but empty counts as unset; otherwise it would add the bare relative
    // path server/daily.json.
    if (const char* env = std::getenv("VELMORA_DATA_DIR"); env && *env) {
        out.push_back(std::filesystem::path(env) / relative);
    }
    std::error_code ec;
    // The error_code overload does not throw, so a system without a readable /proc only loses the
    // two candidates derived from the program's own path.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a program at /opt/v/bin/velmora-server this gives /opt/v/bin/data/server/daily.json,
        // and the next push gives /opt/v/share/velmora/server/daily.json.
        out.push_back(self.parent_path() / "data" / relative);
        // An installed server: PREFIX/bin/velmora-server beside PREFIX/share/velmora.
        out.push_back(self.parent_path().parent_path() / "share" / "velmora" / relative);
    }
#ifdef VELMORA_DEFAULT_DATA_DIR
    out.push_back(std::filesystem::path(VELMORA_DEFAULT_DATA_DIR) / relative);
#endif
    // This one is relative to the working directory, so it depends on where the server was started
    // and comes last.
    out.push_back(std::filesystem::path("data") / relative);
    return out;
}

// The game that proves daily runs when no daily_run.verifier is set: `velmora` beside the
// server, then the game of the build this server came from.
std::vector<std::filesystem::path> DefaultVerifiers() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        out.push_back(self.parent_path() / "velmora");
    }
#ifdef VELMORA_BUILD_GAME
    out.push_back(VELMORA_BUILD_GAME);
#endif
    return out;
}

// Both tests are needed: access with X_OK also succeeds on a directory that can be searched, and
// is_regular_file says nothing about permissions. A missing path gives false instead of an
// exception.
bool IsExecutable(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// A library's exception that escapes start-up is left to end the process loudly, for the
// supervisor that runs the service to see and report.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    CLI::App app{"Velmora Dash leaderboard web server"};
    // The optionals keep "not given" apart from a given value, so that an option left out does not
    // overwrite what the settings file says, while an explicit 0 still does.
    std::optional<std::string> listen;
    std::optional<std::string> db;
    std::optional<std::string> daily;
    std::optional<std::size_t> threads;
    std::string configFile;
    std::string logLevel = "info";
    app.add_option("--listen", listen, "ADDR:PORT to listen on (default 127.0.0.1:8080)");
    app.add_option("--db", db, "database: a SQLite file path (sqlite:PATH) or postgresql://… URL");
    app.add_option("--config", configFile, "TOML settings file")->check(CLI::ExistingFile);
    app.add_option("--daily", daily, "JSON file with the daily mission and challenge pools");
    app.add_option("--threads", threads, "event loops (default: one per core)");
    std::optional<std::string> verifier;
    std::optional<std::size_t> verifiers;
    std::optional<std::int64_t> verifyTimeoutMs;
    std::optional<std::size_t> maxReplayBytes;
    std::optional<std::size_t> verifyQueue;
    app.add_option("--verifier", verifier,
                   "game binary that proves daily runs (default: velmora beside the server)");
    app.add_option("--verifiers", verifiers, "verifier processes at once (default: one per core)");
    // The range, up to 3600000 ms or one hour, is checked on the command line value only; a value
    // from the settings file does not pass through this check.
    app.add_option("--verify-timeout-ms", verifyTimeoutMs, "time limit of one verifier run")
        ->check(CLI::Range(1, 3600000));
    // The upper bound 16 << 20 is 16777216 bytes, or 16 MiB.
    app.add_option("--max-replay-bytes", maxReplayBytes, "largest daily-run replay taken")
        ->check(CLI::Range(64, 16 << 20));
    app.add_option("--verify-queue", verifyQueue, "daily runs waiting for a verifier before 429");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error"}));
    // The macro returns from main by itself on a parse error and also for --help, so nothing below
    // runs in those cases.
    CLI11_PARSE(app, argc, argv);

    // Logging is set up before the settings are read because a broken settings file is reported
    // through it.
    vel::log::Init(vel::log::LevelNamed(logLevel));
    vel::log::StampDates();

    ServerSettings settings;
    if (!configFile.empty()) {
        std::string error;
        // Exit code 2 marks bad settings or pool files, while 1 is used below when the database or
        // the listener cannot be opened.
        if (!LoadSettingsFile(configFile, settings, error)) {
            vel::log::Error("main", "{}", error);
            return 2;
        }
    }
    // The command line is applied after the file, so it wins. With threads = 4 in the file and
    // --threads 2, the server uses 2.
    if (listen) settings.listen = *listen;
    if (db) settings.db = *db;
    if (daily) settings.dailyFile = *daily;
    if (threads) settings.threads = *threads;
    if (verifier) settings.dailyRunVerifier = *verifier;
    if (verifiers) settings.dailyRunVerifiers = *verifiers;
    if (verifyTimeoutMs) settings.verifyTimeout = std::chrono::milliseconds(*verifyTimeoutMs);
    if (maxReplayBytes) settings.maxReplayBytes = *maxReplayBytes;
    if (verifyQueue) settings.dailyRunQueue = *verifyQueue;
    // Each empty() test must stay ahead of front() and back(), which are undefined on an empty
    // string. A lone "/" passes, being both first and last character.
    if (settings.basePath.empty() || settings.basePath.front() != '/' ||
        settings.basePath.back() != '/' || settings.configBasePath.empty() ||
        settings.configBasePath.front() != '/' || settings.configBasePath.back() != '/') {
        vel::log::Error("main", "base_path and config_base_path must start and end with '/'");
        return 2;
    }

    if (settings.dailyFile.empty()) {
        std::string looked;
        for (const auto& candidate : DefaultDailyFiles()) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                // The path found is kept in the settings, so a reload on SIGHUP reads this same
                // file and does not search again.
                settings.dailyFile = candidate.string();
                break;
            }
            // Collects the rejected paths for the error message, with the separator put in only
            // from the second one on: "a", then "a, b".
            looked += (looked.empty() ? "" : ", ") + candidate.string();
        }
        if (settings.dailyFile.empty()) {
            vel::log::Error(
                "main",
                "no daily mission and challenge pool: none of {} exists; name one with --daily "
                "FILE or daily_file",
                looked);
            return 2;
        }
    }
    std::string dailyError;
    const auto pools = DailyPool::Load(settings.dailyFile, dailyError);
    if (!pools) {
        vel::log::Error("main", "{}", dailyError);
        return 2;
    }
    vel::log::Info("main", "daily pools from {}", settings.dailyFile);
    DailyPool dailyPool(pools);

    StoreOptions storeOptions;
    // Zero means one per core. hardware_concurrency may itself return 0 when the count is unknown,
    // hence the floor of 1.
    storeOptions.readConnections = settings.threads == 0
                                       ? std::max(1U, std::thread::hardware_concurrency())
                                       : settings.threads;
    storeOptions.maxBatch = settings.maxBatch;
    storeOptions.maxPending = settings.maxPending;
    storeOptions.sqliteSynchronous = settings.sqliteSynchronous;
    std::unique_ptr<ScoreStore> store = OpenScoreStore(settings.db, storeOptions);
    if (!store) {
        // The setting may be a database URL with credentials in it, so it goes through RedactUrl
        // before it reaches the log.
        vel::log::Error("main", "cannot open the database {}", RedactUrl(settings.db));
        return 1;
    }
    if (settings.rankingCacheMs > 0) {
        // The cache takes ownership of the opened store and replaces it in the same pointer, so
        // everything below, the final Close included, goes through the cache. A setting of 0 or
        // less leaves the store bare.
        store = std::make_unique<RankingCache>(std::move(store),
                                               std::chrono::milliseconds(settings.rankingCacheMs),
                                               settings.maxListLimit);
    }

    // Daily runs are taken only when a verifier can prove them.
    std::unique_ptr<VerifierPool> verifierPool;
    {
        std::vector<std::filesystem::path> candidates;
        if (!settings.dailyRunVerifier.empty()) {
            // A configured verifier is the only candidate: if it cannot be executed, the defaults
            // are not tried in its place.
            candidates.emplace_back(settings.dailyRunVerifier);
        } else {
            candidates = DefaultVerifiers();
        }
        std::string looked;
        for (const auto& candidate : candidates) {
            if (IsExecutable(candidate)) {
                VerifierPool::Options options;
                // The path is made absolute against the start-up working directory, so that a
                // relative name still means the same program when a child is started later.
                options.program = std::filesystem::absolute(candidate).string();
                options.workers = settings.dailyRunVerifiers == 0
                                      ? std::max(1U, std::thread::hardware_concurrency())
                                      : settings.dailyRunVerifiers;
                options.timeout = settings.verifyTimeout;
                options.queue = settings.dailyRunQueue;
                // Logged before the options are moved into the pool, as their program string may
                // be empty afterwards.
                vel::log::Info(
                    "main", "daily runs proved by {} ({} at once, {} ms each, {} waiting)",
                    options.program, options.workers, options.timeout.count(), options.queue);
                verifierPool = std::make_unique<VerifierPool>(std::move(options));
                break;
            }
            looked += (looked.empty() ? "" : ", ") + candidate.string();
        }
        // Not fatal: the server goes on without a pool, and the service is handed a null pointer
        // below.
        if (!verifierPool) {
            vel::log::Error(
                "main",
                "DailyRunPost is off: no verifier program (looked at {}); set daily_run.verifier "
                "or --verifier to the game binary",
                looked);
        }
    }

    Metrics metrics;
    // The service must be built after the cache wrapping, because it is given the object that
    // store points to at this moment.
    LeaderboardService service(settings, *store, dailyPool, metrics);
    // The service gets a plain pointer; the pool stays owned by main, which closes it after the
    // server has stopped.
    service.setVerifier(verifierPool.get());
    // The handler holds service by reference, so service is declared before server and is
    // destroyed after it.
    HttpServer server(settings, metrics,
                      [&service](const HttpRequest& request, HttpServer::ReplyFn reply) {
                          service.Handle(request, std::move(reply));
                      });
    std::string error;
    if (!server.Start(error)) {
        vel::log::Error("main", "{}", error);
        return 1;
    }
    // The flush of std::endl matters when output goes to a pipe: a process waiting for this line
    // sees it at once.
    std::cout << "velmora-server listening on port " << server.port() << std::endl;

    // The signals have their own io_context, run by the main thread alone, so the stop and reload
    // handlers never overlap.
    boost::asio::io_context signals;
    boost::asio::signal_set stopSignals(signals, SIGINT, SIGTERM);
    boost::asio::signal_set reloadSignal(signals, SIGHUP);
    stopSignals.async_wait([&](const boost::system::error_code&, int signal) {
        vel::log::Info("main", "signal {}: stopping", signal);
        // Cancelling the reload wait removes the last pending work, which lets signals.run()
        // return. Without it, run would go on waiting for a SIGHUP.
        reloadSignal.cancel();
    });
    // A wait on a signal set delivers one signal only, so the handler has to arm the next. The
    // lambda lives in a named std::function so that it can call itself by reference.
    std::function<void()> waitReload = [&] {
        reloadSignal.async_wait([&](const boost::system::error_code& ec, int) {
            // The cancelled wait arrives here with an error; returning without arming again is
            // what ends the loop.
            if (ec) {
                return;
            }
            // The operator edited the pools: take the new file, or keep the old pools if it is
            // broken.
            std::string reloadError;
            if (auto fresh = DailyPool::Load(settings.dailyFile, reloadError)) {
                dailyPool.Replace(std::move(fresh));
                vel::log::Info("main", "daily pools reloaded from {}", settings.dailyFile);
            } else {
                vel::log::Error("main", "daily pools kept: {}", reloadError);
            }
            waitReload();
        });
    };
    waitReload();
    // Blocks for the whole life of the server, until a stop signal has been handled and no wait is
    // left.
    signals.run();

    // Stop taking requests, commit every queued post, then let the loops go.
    server.Stop();
    // The pool closes between server and store: Close answers the replays still waiting and joins
    // its threads, so no verifier callback can still be running when the store closes.
    if (verifierPool) {
        verifierPool->Close();
    }
    store->Close();
    vel::log::Info("main", "stopped");
    return EXIT_SUCCESS;
}
