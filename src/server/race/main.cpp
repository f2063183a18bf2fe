// velmora-race: starts the race service, or with --status asks a running one for its state.
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/io/Log.hpp"
#include "server/race/RaceNode.hpp"
#include "server/race/RaceServiceConfig.hpp"
#include "server/race/RaceStatusQuery.hpp"

namespace {

// Reads the command line and takes one of two paths: print the status of a running service, or
// gather settings and run a race node until a signal stops it. Failures print to standard error
// and end with 2 for a malformed address or a refused settings file, and with 1 for a failed query
// or start. The signal handler and the running node meet only in this flag.
std::atomic<bool> gStop{false};

// A handler may interrupt any code, even one holding a lock, so it does no more than store the
// flag; logging or stopping the node here could deadlock.
extern "C" void OnSignal(int) {
    gStop.store(true);
}

}  // namespace

// A library's exception that escapes start-up is left to end the process loudly, for the
// supervisor that runs the service to see and report.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    using vel::race::RaceServiceConfig;
    CLI::App app{"velmora-race: the real-time race service of Velmora Dash"};
    std::string listen, configFile, statusTarget, logLevel;
    RaceServiceConfig cli;
    // An optional tells a flag that was not given from one given a default-looking value:
    // --threads 0 still replaces a thread count from the file.
    std::optional<double> loss;
    std::optional<std::uint32_t> idleMs, handshakeMs, perAddress, nodeTtlMs;
    std::optional<std::size_t> threads;
    std::optional<std::string> redis, publicHost, nodeId, redisPrefix;
    app.add_option("--listen", listen, "address and port to serve, HOST:PORT");
    app.add_option("--config", configFile, "TOML settings file")->check(CLI::ExistingFile);
    app.add_option("--status", statusTarget, "print the status of the service at HOST:PORT");
    app.add_option("--game-version", cli.gameVersion, "game version clients must present");
    app.add_option("--loss", loss, "simulated loss: fraction of arriving datagrams dropped");
    app.add_option("--idle-timeout-ms", idleMs, "disconnect peers silent this long");
    app.add_option("--handshake-timeout-ms", handshakeMs, "time a new peer has to say hello");
    app.add_option("--max-peers-per-address", perAddress, "peers allowed from one address");
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error");
    app.add_option("--threads", threads, "event loops on ports PORT..PORT+N-1 (0: one per core)");
    app.add_option("--redis", redis, "shared room directory of many nodes, HOST:PORT");
    app.add_option("--redis-prefix", redisPrefix, "prefix of this service's Redis keys");
    app.add_option("--public-host", publicHost, "host players reach this node by (with --redis)");
    app.add_option("--node-id", nodeId, "this node's name in the directory (default: generated)");
    app.add_option("--node-ttl-ms", nodeTtlMs, "a node silent this long leaves the directory");
    // The macro returns from main on a parse error and also after --help, so nothing below runs
    // then.
    CLI11_PARSE(app, argc, argv);

    // Handled before any settings are loaded, so a query neither reads the --config file nor
    // starts a node.
    if (!statusTarget.empty()) {
        std::string host, error;
        std::uint16_t port = 0;
        if (!vel::race::ParseHostPort(statusTarget, host, port)) {
            std::cerr << "velmora-race: --status wants HOST:PORT, got \"" << statusTarget << "\"\n";
            return 2;
        }
        auto json = vel::race::QueryStatus(host, port, 3000, error);
        if (!json) {
            std::cerr << "velmora-race: " << error << "\n";
            return 1;
        }
        std::cout << *json << "\n";
        return 0;
    }

    // Settings: defaults, then the file, then flags.
    RaceServiceConfig config;
    if (!configFile.empty()) {
        if (auto err = vel::race::LoadConfigFile(configFile, config)) {
            std::cerr << "velmora-race: " << *err << "\n";
            return 2;
        }
    }
    // Parsing writes straight into config, so it has to follow the file. Without --listen the
    // parse is skipped and the file's host and port stand.
    if (!listen.empty() && !vel::race::ParseHostPort(listen, config.host, config.port)) {
        std::cerr << "velmora-race: --listen wants HOST:PORT, got \"" << listen << "\"\n";
        return 2;
    }
    // This option is bound to a plain string, so the count shows whether it was given; an
    // explicitly empty version also replaces the file's.
    if (app.count("--game-version")) config.gameVersion = cli.gameVersion;
    if (loss) config.lossRate = *loss;
    if (idleMs) config.idleTimeoutMs = *idleMs;
    if (handshakeMs) config.handshakeTimeoutMs = *handshakeMs;
    if (perAddress) config.maxPeersPerAddress = *perAddress;
    // Here an empty text means not given, and the level set so far stays.
    if (!logLevel.empty()) config.logLevel = logLevel;
    if (threads) config.threads = *threads;
    if (redis) config.redis = *redis;
    if (redisPrefix) config.redisPrefix = *redisPrefix;
    if (publicHost) config.publicHost = *publicHost;
    if (nodeId) config.nodeId = *nodeId;
    if (nodeTtlMs) config.nodeTtlMs = *nodeTtlMs;

    // The level may come from the file or a flag, so logging starts after both are merged, and
    // before the node is built.
    vel::log::Init(vel::log::LevelNamed(config.logLevel));
    vel::log::StampDates();
    vel::race::RaceNode service(config);
    if (auto err = service.Start()) {
        std::cerr << "velmora-race: " << *err << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A signal caught before this call is not lost, as the flag is then already set when Run
    // receives it.
    service.Run(gStop);
    return 0;
}
