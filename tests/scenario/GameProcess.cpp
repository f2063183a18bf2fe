// Child-process runner for scenario tests.
#include "scenario/GameProcess.hpp"

#include "game/state/SaveLoadData.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/PrefsStore.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

// A file that cannot be opened reads as an empty string, with no error raised. ReadPrefs relies on
// this: empty text fails to parse and becomes an empty object.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps folders apart within one process, while the pid in the name keeps parallel test processes
// apart.
std::atomic<int> counter{0};

}  // namespace

TempDir::TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("velmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A pid can be reused, so a folder left behind under the same name is cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload does not throw on a filesystem error, which would terminate the
    // process if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
GameRun RunBuild(bool headless, const std::vector<std::string>& args, const std::string& script,
                 const std::filesystem::path& prefsDir);
}  // namespace

GameRun RunGame(const std::vector<std::string>& args, const std::string& script,
                const std::filesystem::path& prefsDir) {
    return RunBuild(true, args, script, prefsDir);
}

GameRun RunWindowGame(const std::vector<std::string>& args, const std::string& script,
                      const std::filesystem::path& prefsDir) {
    return RunBuild(false, args, script, prefsDir);
}

namespace {
GameRun RunBuild(bool headless, const std::vector<std::string>& args, const std::string& script,
                 const std::filesystem::path& prefsDir) {
    // Must outlive the Slurp calls below, since its destructor deletes the captured output.
    TempDir work;
    const auto scriptFile = work.path() / "run.script";
    const auto outFile = work.path() / "stdout.txt";
    const auto errFile = work.path() / "stderr.txt";
    std::vector<std::string> argv = {VELMORA_BINARY_DIR "/src/app/velmora", "--prefs-dir",
                                     prefsDir.string(), "--log-level", "warn"};
    if (headless) argv.insert(argv.begin() + 1, "--headless");
    if (!script.empty()) {
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the fork.
        std::ofstream(scriptFile) << script;
        argv.push_back("--script");
        argv.push_back(scriptFile.string());
    }
    argv.insert(argv.end(), args.begin(), args.end());
    // A scenario that is not about ads runs with none: the shipped offline network would
    // otherwise cover every game over with an interstitial.
    if (std::find(args.begin(), args.end(), "--ads") == args.end()) {
        argv.push_back("--ads");
        argv.push_back("nofill");
    }

    pid_t pid = ::fork();
    if (pid == 0) {
        // Output goes to files, not pipes: the parent reads only after the child has ended, and a
        // full pipe would block the child for good.
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("VELMORA_DATA_DIR", VELMORA_SOURCE_DIR "/data", 1);
        if (!headless) {
            // The window build draws off screen: no display needed.
            ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
            ::setenv("ALSOFT_DRIVERS", "null", 0);
            // Mesa's allocations show up as leaks once its driver is unloaded at exit (the
            // sanitizer build); the window build is checked for addresses, not leaks.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Appends to the caller's options: "a=1" becomes "a=1:detect_leaks=0", and an unset or
            // empty variable gives just "detect_leaks=0".
            const std::string options =
                std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        std::vector<char*> cargs;
        // These pointers reach into argv's strings, so argv must not change from here until execv.
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        ::execv(cargs[0], cargs.data());
        // Reached only when execv fails. The message lands in stderrText and the exit code is 127;
        // _exit skips destructors, so the child does not delete the folder the parent still reads.
        std::fprintf(stderr, "exec %s: %s\n", cargs[0], std::strerror(errno));
        ::_exit(127);
    }
    GameRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by signal is reported the way shells do: SIGSEGV (11) gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.stdoutText = Slurp(outFile);
    run.stderrText = Slurp(errFile);
    std::istringstream lines(run.stdoutText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        // With exceptions off, a line that starts with a brace but is not valid JSON comes back
        // discarded; it stays in stdoutText only.
        auto j = vel::Json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.dumps.push_back(std::move(j));
    }
    return run;
}
}  // namespace

void SeedPrefs(const TempDir& dir, const std::map<std::string, std::string>& values) {
    vel::PrefsStore::Open(dir.path());
    // The cipher key comes from the installation's device id, kept beside the store.
    vel::Device::LoadDeviceId(dir.path());
    // Set before the SaveData loop, which enciphers with it. It is static state, so each call
    // replaces the key of the folder seeded before.
    SaveLoadData::khoaBiMat = vel::Device::DeviceId().substr(0, 5);
    for (const auto& [key, value] : values) SaveLoadData::SaveData(key, value, true);
    vel::PrefsStore::Save();
    vel::PrefsStore::Close();
}

// A missing or damaged store gives an empty object, so callers can use contains() without checking
// first.
vel::Json ReadPrefs(const std::filesystem::path& prefsDir) {
    auto j = vel::Json::parse(Slurp(prefsDir / "prefs.json"), nullptr, false);
    return j.is_discarded() ? vel::Json::object() : j;
}

// Replaces the whole file with the values exactly as given; unlike SeedPrefs, nothing is
// enciphered here.
void WritePrefs(const std::filesystem::path& prefsDir, const vel::Json& prefs) {
    std::ofstream(prefsDir / "prefs.json", std::ios::trunc) << prefs.dump(1);
}

}  // namespace vel::test
