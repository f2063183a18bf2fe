// Replay benchmark: records a bot run of about three minutes of play with the shipped
// game, then verifies its replay again and again as the leaderboard's verifier does, one
// process at a time (one core). Prints the replay's size per minute of play and the
// replays verified per second.
//
//   bench_replay_verify [SECONDS_OF_PLAY=180] [VERIFICATIONS=5] [SEED=3]
#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/PrefsStore.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the child's exit code once it ends. The flush comes before the fork because freopen in a
// quiet child would otherwise write out an inherited copy of the parent's buffered text a second
// time.
int Run(const std::vector<std::string>& args, bool quiet) {
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        ::setenv("VELMORA_DATA_DIR", VELMORA_SOURCE_DIR "/data", 0);
        // These pointers borrow the strings in args, which stay alive until execv replaces the
        // process; execv needs the closing null.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it maps to 128 and still counts as non-zero.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A file that is missing or can't be opened gives an empty string, which main takes as "no
// replay".
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    const double play = argc > 1 ? std::atof(argv[1]) : 180.0;
    const int count = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string seed = argc > 3 ? argv[3] : "3";
    const std::string game = VELMORA_GAME_BINARY;

    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::filesystem::path dir = tmpl;
    const auto prefs = dir / "prefs";
    std::filesystem::create_directories(prefs);
    // A player past the guided first run, as the game stores it.
    vel::PrefsStore::Open(prefs);
    vel::Device::LoadDeviceId(prefs);
    vel::SaveLoadData::khoaBiMat = vel::Device::DeviceId().substr(0, 5);
    vel::SaveLoadData::SaveData("SaveGameGuide", "NO", true);
    vel::SaveLoadData::SaveData("SaveBonusWinFirst", "1", true);
    vel::PrefsStore::Save();
    vel::PrefsStore::Close();

    const auto script = dir / "run.script";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the game starts. With 180 seconds of play the last wait is 185.
    std::ofstream(script) << "until scene == \"Play\" 15\nframes 10\npress TapToPlay\n"
                          << "until run.running == false " << play + 5 << "\n";
    const auto replay = dir / "run.replay";
    Run({game, "--headless", "--autoplay", "--seed", seed, "--prefs-dir", prefs.string(),
         "--script", script.string(), "--record", replay.string(), "--ads", "nofill", "--seconds",
         std::to_string(play + 5), "--log-level", "error"},
        true);
    const std::string text = Slurp(replay);
    if (text.empty()) {
        std::fprintf(stderr, "no replay was recorded\n");
        return 1;
    }
    // The marker is 7 characters long, so endAt + 7 is the first digit: {"end":10800} gives 10800
    // frames, or 3 minutes at 60 per second. Without a marker the count is 0.
    const auto endAt = text.rfind("{\"end\":");
    const long frames = endAt == std::string::npos ? 0 : std::atol(text.c_str() + endAt + 7);
    const double minutes = frames / 60.0 / 60.0;
    long events = 0;
    for (size_t p = text.find("\"c\":"); p != std::string::npos; p = text.find("\"c\":", p + 1))
        ++events;

    std::printf(
        "replay: %ld frames of play (%.2f min), %ld inputs, %zu bytes, %.0f bytes per minute\n",
        frames, minutes, events, text.size(), minutes > 0 ? text.size() / minutes : 0.0);
    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        // The first verification keeps its output so that one verdict is visible; the rest run
        // quiet. Process start-up is part of the measured time.
        if (Run({game, "--verify", replay.string(), "--log-level", "off"}, i > 0) != 0) ++failures;
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // With 5 replays of 10800 frames in 10 s this prints 2.00 replays/s and 0.185 ms per frame.
    // The max keeps a frame count of 0 from dividing by zero.
    std::printf("verify: %d replays in %.2f s on one core: %.2f replays/s, %.3f ms per frame%s\n",
                count, secs, count / secs, secs * 1000.0 / count / std::max<long>(frames, 1),
                failures ? " (some verdicts were refusals: the run outlived the recording)" : "");
    // With an error_code, a failed clean-up can't throw after the results are printed.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
