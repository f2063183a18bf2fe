// Start-up shared by both builds, the headless frame loop and its script player.
#include "app/App.hpp"

#include "app/Expression.hpp"
#include "app/FrameStats.hpp"
#include "app/GameIdentity.hpp"
#include "app/Script.hpp"
#include "game/Game.hpp"
#include "game/flow/DailyRunPage.hpp"
#include "game/flow/RunSession.hpp"
#include "game/runner/AutoplayBot.hpp"
#include "game/state/ListResourcesGame.hpp"
#include "game/state/Modules.hpp"
#include "game/state/ReplayFile.hpp"
#include "platform/ads/AdNetwork.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/io/Browser.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/io/Settings.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/LocationService.hpp"
#include "platform/net/RaceClients.hpp"
#include "platform/notify/Desktop.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Window.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/UiSystem.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vel {
namespace {

std::filesystem::path PrefsDir(const Options& o) {
    if (!o.prefsDir.empty()) return o.prefsDir;
    if (const char* env = std::getenv("VELMORA_PREFS_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "velmora";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local/share/velmora";
    }
    return ".velmora";
}

vel::log::Level ParseLevel(const std::string& s) {
    if (s == "debug") return vel::log::Level::Debug;
    if (s == "warn") return vel::log::Level::Warn;
    if (s == "error") return vel::log::Level::Error;
    if (s == "off") return vel::log::Level::Off;
    return vel::log::Level::Info;
}

void WriteDump(const std::string& file, const vel::Json& line) {
    const std::string text = line.dump(-1, ' ', false, vel::Json::error_handler_t::replace);
    if (file.empty()) {
        std::cout << text << '\n' << std::flush;
        return;
    }
    std::ofstream out(file, std::ios::app);
    out << text << '\n';
    if (!out) vel::log::Error("Runner", "cannot write dump to {}", file);
}

// The platform services of one run: input always, a window and renderer unless
// headless (the headless renderer draws nothing and drops the UI queue).
struct Systems {
    vel::Window window;
    std::unique_ptr<vel::Renderer> renderer;
    vel::InputSystem input;
    vel::UiSystem ui;
    bool audio = false;

    bool Install(bool headless) {
        if (!headless) {
            vel::Browser::SetOpener(&vel::Window::OpenUrl);
            vel::WindowDesc desc{vel::Settings::Get().gameName};
            desc.vsync = false;  // the game paces its own frames
            if (!window.Open(desc)) {
                std::fprintf(stderr,
                             "cannot open a window: %s\n(no display? run with --headless, or set "
                             "SDL_VIDEODRIVER=offscreen for off-screen rendering)\n",
                             window.error().c_str());
                return false;
            }
            vel::Device::SetScreenSize(window.width(), window.height());
            audio = vel::AudioDevice::Open();
        }
        renderer = std::make_unique<vel::Renderer>(headless ? nullptr : &window);
        input.setResizeHandler([this](int w, int h) { renderer->OnResize(w, h); });
        ui.submitVertices = !headless;
        // Each in its phase of the frame (the engine keeps the order of the phases).
        auto& engine = vel::Engine::Get();
        engine.AddSystem(&input, vel::FramePhase::input);
        engine.AddSystem(&ui, vel::FramePhase::ui);
        engine.AddSystem(&vel::PhysicsWorld::Get(), vel::FramePhase::physics);
        engine.AddSystem(&vel::HttpClient::System(), vel::FramePhase::network);
        engine.AddSystem(&vel::net::RaceClients::System(), vel::FramePhase::network);
        engine.AddSystem(renderer.get(), vel::FramePhase::render);
        return true;
    }
    ~Systems() {
        auto& engine = vel::Engine::Get();
        engine.Reset();
        if (renderer) engine.RemoveSystem(renderer.get());
        engine.RemoveSystem(&vel::net::RaceClients::System());
        engine.RemoveSystem(&vel::HttpClient::System());
        engine.RemoveSystem(&vel::PhysicsWorld::Get());
        engine.RemoveSystem(&ui);
        engine.RemoveSystem(&input);
        renderer.reset();
        if (audio) vel::AudioDevice::Close();
        window.Close();
    }
};

Systems* g_systems = nullptr;

// Watching a kept run: the game plays it in a process of its own (its own window, its own
// scratch store), so nothing of the player's save is touched while it plays.
std::vector<pid_t> g_watchers;
bool SpawnWatcher(const std::string& file, bool headless) {
    for (auto it = g_watchers.begin(); it != g_watchers.end();) {
        it = ::waitpid(*it, nullptr, WNOHANG) != 0 ? g_watchers.erase(it) : it + 1;
    }
    std::vector<std::string> args = {"/proc/self/exe", "--replay", file};
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    g_watchers.push_back(pid);
    vel::log::Info("Runner", "watching {} (process {})", file, pid);
    return true;
}
// The game asks for its frame rate at start (60, vertical sync off); the window loop
// paces itself to it.
int g_targetFps = 60;

bool RequestScreenshot(const std::string& file) {
    if (!g_systems || !g_systems->renderer || !g_systems->renderer->active()) return false;
    g_systems->renderer->RequestScreenshot(file, [file](bool ok) {
        if (ok) {
            vel::log::Info("Runner", "screenshot {}", file);
        } else {
            vel::log::Error("Runner", "screenshot {} failed", file);
        }
    });
    return true;
}

bool PressControl(const std::string& name) {
    return vel::Ui::PressByName(name);
}

// Frame-time figures (--frame-stats): every frame, and the frames of runs in play.
struct FrameTimes {
    bool on = false;
    FrameStats all, inPlay;

    // One engine frame, timed on the wall clock.
    void Frame(double dt) {
        if (!on) {
            vel::Engine::Get().Frame(dt);
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        vel::Engine::Get().Frame(dt);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        all.Add(ms);
        if (Modules::statusGame == StatusGame::play) {
            inPlay.Add(ms);
            if (g_systems && g_systems->renderer) {
                const auto& st = g_systems->renderer->stats();
                draws += st.drawCalls;
                instances += st.instances;
            }
        }
    }
    long draws = 0, instances = 0;
    void Print() const {
        if (!on) return;
        std::string play = inPlay.Line();
        play.erase(0, play.find(':') + 1);
        const double n = double(std::max<size_t>(inPlay.frames(), 1));
        std::printf("%s | in play:%s draws %.0f instances %.0f\n", all.Line().c_str(), play.c_str(),
                    double(draws) / n, double(instances) / n);
        std::fflush(stdout);
    }
};
FrameTimes g_frameTimes;

// The interactive window loop: every frame is the same fixed frame time the headless
// build uses (so a run played here replays exactly), paced to the wall clock. A machine
// that falls far behind slows the game down rather than stretching its frames.
int RunInteractive(const Options& o) {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    long frame = 0;
    for (;;) {
        const int fps = std::max(1, g_targetFps);
        const auto target = std::chrono::microseconds(1000000 / fps);
        g_frameTimes.Frame(1.0 / fps);
        ++frame;
        if (vel::Input::quitRequested()) {
            OnLeaveGame();
            return 0;
        }
        if (o.seconds && vel::Time::realtimeSinceStartup() >= *o.seconds) return 0;
        if (!o.screenshot.empty()) {
            if (frame == o.screenshotFrames) RequestScreenshot(o.screenshot);
            if (frame > o.screenshotFrames && !g_systems->renderer->screenshotPending()) return 0;
        }
        due += target;
        const auto now = Clock::now();
        if (now > due + std::chrono::milliseconds(250)) due = now;
        std::this_thread::sleep_until(due);
    }
}

// Drives the headless game frame by frame through the script's steps.
class HeadlessRunner {
  public:
    explicit HeadlessRunner(const Options& o) : o_(o), dt_(1.0 / o.fps) {}

    int Run(const std::vector<ScriptStep>& steps) {
        for (const ScriptStep& st : steps) {
            int code = Execute(st);
            if (code >= 0) return code;
            if (stopped_) return 0;
        }
        if (steps.empty()) {
            // No script: run for the given game time (10 s by default), then dump once.
            const double limit = o_.seconds.value_or(10.0);
            while (!stopped_ && vel::Time::timeAsDouble() < limit - 1e-9) Frame();
            WriteDump(o_.dump, DumpState());
        }
        return 0;
    }

  private:
    // Returns an exit code to stop with, or -1 to go on.
    int Execute(const ScriptStep& st) {
        using K = ScriptStep::Kind;
        switch (st.kind) {
            case K::Wait:
                Frames(static_cast<long>(std::llround(st.number * o_.fps)));
                break;
            case K::Frames:
                Frames(static_cast<long>(st.number));
                break;
            case K::Until: {
                std::string msg;
                auto expr = Expression::Parse(st.text, msg);
                const long limit = static_cast<long>(std::ceil(st.number * o_.fps));
                for (long n = 0;; ++n) {
                    if (expr->Evaluate(DumpState())) break;
                    if (n >= limit || stopped_) {
                        vel::log::Error("Runner", "line {}: until {} timed out after {} s", st.line,
                                        st.text, st.number);
                        WriteDump(o_.dump, DumpState());
                        return 3;
                    }
                    Frame();
                }
                break;
            }
            case K::Down:
                vel::Input::QueuePointerDown(st.x, st.y);
                Frame();
                break;
            case K::Move:
                vel::Input::QueuePointerMove(st.x, st.y);
                Frame();
                break;
            case K::Up:
                vel::Input::QueuePointerUp(st.x, st.y);
                Frame();
                break;
            case K::Tap:
                vel::Input::QueuePointerDown(st.x, st.y);
                Frame();
                vel::Input::QueuePointerUp(st.x, st.y);
                Frame();
                break;
            case K::Swipe: {
                const auto dir = st.text == "left"    ? vel::SwipeDirection::Left
                                 : st.text == "right" ? vel::SwipeDirection::Right
                                 : st.text == "up"    ? vel::SwipeDirection::Up
                                                      : vel::SwipeDirection::Down;
                vel::Input::QueueSwipe(dir);
                Frames(kGestureFrames);
                break;
            }
            case K::DoubleTap:
                vel::Input::QueueDoubleTap();
                Frames(kGestureFrames);
                break;
            case K::Key:
                vel::Input::QueueKey(st.text, true);
                Frame();
                vel::Input::QueueKey(st.text, false);
                Frame();
                break;
            case K::Pad: {
                // The same queue the window build's controller events go to.
                vel::PadButton b = vel::PadButton::A;
                (void)vel::Input::ParsePadButton(st.text, b);
                vel::Input::QueuePadButton(b, true);
                Frame();
                vel::Input::QueuePadButton(b, false);
                Frame();
                break;
            }
            case K::Press:
                if (!PressControl(st.text)) {
                    vel::log::Error("Runner", "line {}: no active control named {}", st.line,
                                    st.text);
                    WriteDump(o_.dump, DumpState());
                    return 3;
                }
                Frame();
                break;
            case K::Dump:
                WriteDump(st.text.empty() ? o_.dump : st.text, DumpState());
                break;
            case K::Screenshot:
                if (!RequestScreenshot(st.text)) {
                    vel::log::Warn("Runner",
                                   "line {}: screenshot {} skipped: no renderer in the "
                                   "headless build (run the window build with "
                                   "SDL_VIDEODRIVER=offscreen)",
                                   st.line, st.text);
                }
                Frame();
                break;
        }
        return -1;
    }

    void Frames(long n) {
        for (long i = 0; i < n && !stopped_; ++i) Frame();
    }

    void Frame() {
        if (o_.realtime) {
            // Same fixed frame time, paced to the wall clock, so that two games racing
            // through the service see each other at the same speed.
            using Clock = std::chrono::steady_clock;
            if (frames_ == 0) start_ = Clock::now();
            const auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(frames_ * dt_));
            std::this_thread::sleep_until(due);
            ++frames_;
        }
        g_frameTimes.Frame(dt_);
        if (vel::Input::quitRequested() && !stopped_) {
            OnLeaveGame();
            stopped_ = true;
        }
        if (o_.seconds && vel::Time::timeAsDouble() >= *o_.seconds - 1e-9) stopped_ = true;
    }

    static constexpr long kGestureFrames = 8;
    const Options& o_;
    const double dt_;
    bool stopped_ = false;
    long frames_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// Reads a replay named on the command line ("-": standard input).
bool ReadReplayText(const std::string& name, std::string& text) {
    std::stringstream ss;
    if (name == "-") {
        ss << std::cin.rdbuf();
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) return false;
        ss << in.rdbuf();
    }
    text = ss.str();
    return true;
}

// Checks a replay against this game. Returns the reason it cannot be played, or "".
std::string CheckReplay(const ReplayFile& r) {
    const GameIdentity& id = CurrentGameIdentity();
    if (r.game != id.version || r.content != id.content) {
        return "the replay was recorded with game " + r.game + " (content " + r.content +
               "); this is game " + id.version + " (content " + id.content + ")";
    }
    if (!r.ended) return "the replay has no end line";
    if (r.mode == "daily" && r.seed != RunSession::DailySeed(r.date))
        return "the seed is not the daily seed of " + r.date;
    return {};
}

std::string VerdictError(const std::string& message) {
    vel::Json j = vel::Json::object();
    j["ok"] = false;
    j["error"] = message;
    return j.dump(-1, ' ', false, vel::Json::error_handler_t::replace);
}

// A folder of its own for a replay's store, so it plays the same whatever the player's
// folder holds, and leaves that folder untouched; removed when the replay ends.
struct ScratchPrefs {
    std::filesystem::path dir;
    ScratchPrefs() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "velmora-replay-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~ScratchPrefs() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// Plays a replay from the start of the game to the end of its run: as fast as it goes
// headless, at the recorded pace in the window (unless a dump is asked for: that is a
// check, not someone watching).
int RunReplay(const Options& o, const ReplayFile& r, bool verifying) {
    const double dt = 1.0 / r.fps;
    // The loading scene and the menu come first; a replay whose run never starts, or
    // never ends, stops here rather than running on.
    const long startLimit = 60L * r.fps;
    const long limit = startLimit + r.endFrame + 2L * r.fps;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long frames = 0;
    while (!RunSession::replayDone()) {
        if (frames >= limit ||
            (frames >= startLimit && !RunSession::running() && RunSession::frame() == 0)) {
            const std::string why = "the replay's run did not come to its end";
            if (verifying) {
                std::cout << VerdictError(why) << '\n' << std::flush;
                return 1;
            }
            std::fprintf(stderr, "%s\n", why.c_str());
            return 3;
        }
        if (!o.headless && o.dump.empty()) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(frames * dt)));
        }
        vel::Engine::Get().Frame(dt);
        ++frames;
        if (vel::Input::quitRequested()) return 0;
    }
    if (!o.dump.empty()) WriteDump(o.dump, DumpState());
    if (!verifying) return 0;
    if (!RunSession::replayRunEnded()) {
        std::cout << VerdictError("the run had not ended at the replay's end (frame " +
                                  std::to_string(r.endFrame) + ")")
                  << '\n'
                  << std::flush;
        return 1;
    }
    const ReplayFile& run = RunSession::current();
    vel::Json j = vel::Json::object();
    j["ok"] = true;
    j["score"] = run.score;
    j["mode"] = r.mode;
    j["date"] = r.date.empty() ? vel::Json(nullptr) : vel::Json(r.date);
    j["seed"] = r.seed;
    j["steps"] = run.steps;
    std::cout << j.dump() << '\n' << std::flush;
    return 0;
}

}  // namespace

int RunApp(const Options& o) {
    vel::log::Init(ParseLevel(o.logLevel));
    std::vector<ScriptStep> steps;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        std::stringstream ss;
        ss << in.rdbuf();
        std::optional<ScriptError> err;
        steps = ParseScript(ss.str(), err);
        if (err) {
            std::fprintf(stderr, "%s:%d: %s\n", o.script.c_str(), err->line, err->message.c_str());
            return 2;
        }
    }
    if (!o.clock.empty()) {
        auto start = vel::DateTime::Parse(o.clock);
        if (!start) {
            std::fprintf(stderr, "--clock: expected YYYY-MM-DDTHH:MM:SS, got %s\n",
                         o.clock.c_str());
            return 2;
        }
        vel::Device::SetClock(*start);
    }
    if (!o.ads.empty()) vel::ads::SetFillMode(*vel::ads::ParseFillMode(o.ads));
    // No desktop in the headless build: no clipboard of the session, no browser, no timers.
    vel::desktop::SetHeadless(o.headless);
    vel::notify::SetHeadless(o.headless);
    vel::LocationService::UseDesktop(!o.headless);
    if (o.headless) {
        // No sound card in the headless build, and never a device opened.
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        vel::Device::SetScreenSize(480, 800);
    }
    if (!o.lang.empty()) vel::Device::SetSystemLanguage(o.lang);

    auto& settings = vel::Settings::Get();
    settings.LoadFile(vel::DataDir() / "settings.toml");
    if (!o.settings.empty() && !settings.LoadFile(o.settings)) return 2;
    if (!o.server.empty()) {
        settings.serverBase = o.server;
        // The leaderboard server also serves the remote configuration under config/.
        if (settings.configBase.empty()) {
            settings.configBase = o.server + (o.server.back() == '/' ? "" : "/") + "config/";
        }
    }
    if (!o.race.empty()) settings.raceAddress = o.race;

    SetGameIdentity({GameVersion(), ContentHash(vel::DataDir())});
    const bool verifying = !o.verify.empty();
    std::optional<ReplayFile> replay;
    std::optional<ScratchPrefs> scratch;
    if (verifying || !o.replay.empty()) {
        const std::string& name = verifying ? o.verify : o.replay;
        std::string text, error;
        if (!ReadReplayText(name, text)) {
            error = "cannot read " + name;
        } else if (auto parsed = ReplayFile::Parse(text, error)) {
            error = CheckReplay(*parsed);
            if (error.empty()) replay = std::move(parsed);
        } else {
            error = "malformed replay: " + error;
        }
        if (!replay) {
            if (verifying) {
                std::cout << VerdictError(error) << '\n' << std::flush;
                return 1;
            }
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 2;
        }
        // A replay runs offline, never steered by the bot, on its own store and clock.
        settings.serverBase.clear();
        settings.configBase.clear();
        settings.raceAddress.clear();
        scratch.emplace();
        // The verifier runs what decides the score; nobody hears its sounds.
        if (verifying) vel::SoundBank::SetSilent(true);
        if (o.clock.empty()) {
            const std::string day = replay->date.empty() ? "2026-01-01" : replay->date;
            vel::Device::SetClock(*vel::DateTime::Parse(day + "T12:00:00"));
        }
    }

    const auto prefs = scratch ? scratch->dir : PrefsDir(o);
    // The game's own keys are kept whatever the store holds beside them.
    vel::PrefsStore::Open(prefs, &vel::Modules::IsStoredKey);
    vel::Device::LoadDeviceId(prefs);
    // A replay draws what is not its run's (names, effects) from its own seed too, so two
    // plays of it match to the last field.
    vel::Random::Seed(
        replay ? replay->seed
               : o.seed.value_or(static_cast<unsigned long long>(std::random_device{}())));

    ListResourcesGame::applyFrameRate = [](int fps, bool /*vSync: always off here*/) {
        g_targetFps = fps;
    };
    RegisterGame();
    // The bot takes over the hero whenever a run is in play.
    AutoplayBot::Options bot;
    if (!o.autoplaySeek.empty()) {
        auto kinds = AutoplayBot::SeekKinds(o.autoplaySeek);
        if (!kinds) {
            std::fprintf(stderr, "--autoplay-seek: unknown pickup in '%s'\n",
                         o.autoplaySeek.c_str());
            return 2;
        }
        bot.seek = std::move(*kinds);
    }
    AutoplayBot::Enable((o.autoplay || !bot.seek.empty()) && !replay, bot);
    // Runs are kept beside the store; a replay keeps nothing.
    RunSession::Configure({o.record, replay ? std::filesystem::path() : prefs});
    if (replay) RunSession::StartReplay(*replay);
    DailyRunPage::watchReplay = [headless = o.headless](const std::string& file) {
        return SpawnWatcher(file, headless);
    };
    const std::string first = o.scene.empty() ? FirstScene() : o.scene;
    if (!vel::SceneManager::Has(first)) {
        std::fprintf(stderr, "no scene named %s\n", first.c_str());
        return 2;
    }
    Systems systems;
    if (!systems.Install(o.headless)) return 1;
    g_systems = &systems;
    RunSession::Install();
    g_frameTimes.on = o.frameStats;
    if (o.frameStats) systems.renderer->setFinishFrames(true);
    vel::SceneManager::LoadScene(first);
    int code = 0;
    if (replay) {
        code = RunReplay(o, *replay, verifying);
    } else if (o.headless || !o.script.empty()) {
        // Scripts run on the fixed frame time in both builds; with a window they render.
        HeadlessRunner runner(o);
        code = runner.Run(steps);
    } else {
        code = RunInteractive(o);
    }
    RunSession::OnProcessEnd();
    RunSession::Uninstall();
    DailyRunPage::watchReplay = nullptr;
    for (pid_t pid : g_watchers) ::waitpid(pid, nullptr, 0);
    g_watchers.clear();
    g_frameTimes.Print();
    g_systems = nullptr;
    return code;
}

}  // namespace vel
