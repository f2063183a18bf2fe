// Command-line parsing with CLI11.
#include "app/Options.hpp"

#include <CLI/CLI.hpp>

namespace vel {

// Every option is bound by reference to a field of o or to a local, and CLI11 writes to them while
// parsing, so an option that is not given leaves the default from Options in place. File and range
// checks run inside the parse too, which means a missing script or a frame rate of 0 ends the
// program before the game starts.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Velmora Dash"};
    app.add_flag("--headless", o.headless,
                 "run without window, GPU or sound, on a fixed frame time");
    app.add_option("--script", o.script, "headless: script of taps, swipes, keys, waits and dumps")
        ->check(CLI::ExistingFile);
    app.add_option("--dump", o.dump, "file that dump lines are appended to (default: stdout)");
    // Read into a local because o.seed is optional: "--seed 0" has to differ from no seed at all,
    // and the value alone can't tell them apart.
    unsigned long long seed = 0;
    auto* seedOpt = app.add_option("--seed", seed, "seed of every game draw");
    app.add_option("--prefs-dir", o.prefsDir, "folder of the preference store");
    app.add_option("--clock", o.clock, "local date and time at start, YYYY-MM-DDTHH:MM:SS");
    app.add_option("--lang", o.lang,
                   "system language by the platform's name (English, Russian, ...)");
    app.add_option("--fps", o.fps, "headless frame rate")->check(CLI::Range(1, 1000));
    // Kept local for the same reason as the seed. The check refuses 0 and negative times.
    double seconds = 0;
    auto* secondsOpt = app.add_option("--seconds", seconds, "stop after this much game time")
                           ->check(CLI::PositiveNumber);
    app.add_flag("--autoplay", o.autoplay, "the bot steers");
    app.add_option("--autoplay-seek", o.autoplaySeek,
                   "the bot steers and goes for these pickups: magnet, shoes, rocket, multiplier, "
                   "trampoline, balloon, bonus-road or power (all of them), comma-separated");
    app.add_flag("--realtime", o.realtime,
                 "headless: keep the fixed frame time but pace frames to the wall clock");
    app.add_option("--server", o.server, "leaderboard server base address");
    app.add_option("--ads", o.ads, "which ad networks fill (tests)")
        ->check(CLI::IsMember({"real", "fill", "nofill", "primary", "second", "fallback"}));
    app.add_option("--race", o.race, "race service HOST:PORT");
    app.add_option("--screenshot", o.screenshot,
                   "render, save a PNG after --frames frames and exit");
    app.add_option("--frames", o.screenshotFrames, "frames before the screenshot")
        ->check(CLI::Range(1, 100000));
    app.add_option("--scene", o.scene, "start in this scene (e.g. showcase)");
    app.add_option("--settings", o.settings, "settings file (TOML) read over data/settings.toml")
        ->check(CLI::ExistingFile);
    app.add_option("--record", o.record, "write the run the process plays to FILE");
    app.add_option("--replay", o.replay, "play a recorded run back (with --dump: its final state)")
        ->check(CLI::ExistingFile);
    // There is no ExistingFile check here, unlike --replay, because "-" is a valid value and names
    // no file.
    app.add_option("--verify", o.verify,
                   "re-simulate a replay (FILE or - for stdin) and print one JSON line");
    app.add_flag("--frame-stats", o.frameStats,
                 "print one line of frame-time figures at exit (fps, p50, p99, frames over 20 ms)");
    app.add_option("--log-level", o.logLevel, "debug, info, warn, error or off")
        ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error text and returns 0 for help; CLI11's various error
        // codes are all folded into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // count is 0 unless the option was on the command line, so o.seed stays empty without it.
    if (seedOpt->count()) o.seed = seed;
    // Verifying turns headless on by itself, even when --headless was not given.
    if (!o.verify.empty()) o.headless = true;
    if (secondsOpt->count()) o.seconds = seconds;
    return std::nullopt;
}

}  // namespace vel
