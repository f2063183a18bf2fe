// Start-up shared by both builds, the headless frame loop and its script player.
#include "app/App.hpp"

#include "app/Expression.hpp"
#include "app/Script.hpp"
#include "game/Game.hpp"
#include "game/runner/AutoplayBot.hpp"
#include "game/state/ListResourcesGame.hpp"
#include "game/state/Modules.hpp"
#include "platform/ads/AdNetwork.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/net/LocationService.hpp"
#include "platform/notify/Desktop.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Window.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/audio/AudioDevice.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/io/Browser.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/PrefsStore.hpp"
#include "platform/io/Settings.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <sstream>

namespace vd {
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
        // Input first, then the UI (pointer dispatch, tweens), physics, web requests,
        // and the renderer last.
        auto& engine = vel::Engine::Get();
        engine.AddSystem(&input);
        engine.AddSystem(&ui);
        engine.AddSystem(&vel::PhysicsWorld::Get());
        engine.AddSystem(&vel::HttpClient::System());
        engine.AddSystem(renderer.get());
        return true;
    }
    ~Systems() {
        auto& engine = vel::Engine::Get();
        engine.Reset();
        if (renderer) engine.RemoveSystem(renderer.get());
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

bool PressControl(const std::string& name) { return vel::Ui::PressByName(name); }

// The interactive window loop: real time, paced to 60 frames a second.
int RunInteractive(const Options& o) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    for (;;) {
        const auto target = std::chrono::microseconds(1000000 / std::max(1, g_targetFps));
        const auto start = Clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        vel::Engine::Get().Frame(dt);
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
        const auto spent = Clock::now() - start;
        if (spent < target) std::this_thread::sleep_for(target - spent);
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
            case K::Wait: Frames(static_cast<long>(std::llround(st.number * o_.fps))); break;
            case K::Frames: Frames(static_cast<long>(st.number)); break;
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
            case K::Down: vel::Input::QueuePointerDown(st.x, st.y); Frame(); break;
            case K::Move: vel::Input::QueuePointerMove(st.x, st.y); Frame(); break;
            case K::Up: vel::Input::QueuePointerUp(st.x, st.y); Frame(); break;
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
                    vel::log::Error("Runner", "line {}: no active control named {}", st.line, st.text);
                    WriteDump(o_.dump, DumpState());
                    return 3;
                }
                Frame();
                break;
            case K::Dump: WriteDump(st.text.empty() ? o_.dump : st.text, DumpState()); break;
            case K::Screenshot:
                if (!RequestScreenshot(st.text)) {
                    vel::log::Warn("Runner", "line {}: screenshot {} skipped: no renderer in the "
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
        vel::Engine::Get().Frame(dt_);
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
            std::fprintf(stderr, "--clock: expected YYYY-MM-DDTHH:MM:SS, got %s\n", o.clock.c_str());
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

    const auto prefs = PrefsDir(o);
    // The game's own keys are kept whatever the store holds beside them.
    vel::PrefsStore::Open(prefs, &vd::Modules::IsStoredKey);
    vel::Device::LoadDeviceId(prefs);
    vel::Random::Seed(o.seed.value_or(static_cast<unsigned long long>(std::random_device{}())));

    ListResourcesGame::applyFrameRate = [](int fps, bool /*vSync: always off here*/) {
        g_targetFps = fps;
    };
    RegisterGame();
    // The bot takes over the hero whenever a run is in play.
    AutoplayBot::Options bot;
    if (!o.autoplaySeek.empty()) {
        auto kinds = AutoplayBot::SeekKinds(o.autoplaySeek);
        if (!kinds) {
            std::fprintf(stderr, "--autoplay-seek: unknown pickup in '%s'\n", o.autoplaySeek.c_str());
            return 2;
        }
        bot.seek = std::move(*kinds);
    }
    AutoplayBot::Enable(o.autoplay || !bot.seek.empty(), bot);
    const std::string first = o.scene.empty() ? FirstScene() : o.scene;
    if (!vel::SceneManager::Has(first)) {
        std::fprintf(stderr, "no scene named %s\n", first.c_str());
        return 2;
    }
    Systems systems;
    if (!systems.Install(o.headless)) return 1;
    g_systems = &systems;
    vel::SceneManager::LoadScene(first);
    int code = 0;
    if (o.headless || !o.script.empty()) {
        // Scripts run on the fixed frame time in both builds; with a window they render.
        HeadlessRunner runner(o);
        code = runner.Run(steps);
    } else {
        code = RunInteractive(o);
    }
    g_systems = nullptr;
    return code;
}

}  // namespace vd
