// Autoplay soak: 600 game seconds of the real track stream, hero and Bullet physics with
// the bot steering, at a fixed seed; prints wall time per frame and peak memory.
//
// The menu and run controller do not start runs yet, so this drives the hero and the
// track directly: the pool is built as loading builds it, the stream runs its speed
// ramp, and a crash is followed by a restart of hero and stream (counted).
#include "game/runner/AutoplayBot.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/RunnerComponents.hpp"
#include "game/state/Modules.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TrackComponents.hpp"
#include "game/track/TrackData.hpp"
#include "platform/anim/AnimComponents.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/RenderComponents.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    // The play scene does not author the world speed factor yet; this is the one the
    // content validation uses.
    const float editSpeed = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 40.0f;
    constexpr double kFrame = 1.0 / 60.0;

    vel::Engine& engine = vel::Engine::Get();
    engine.AddSystem(&vel::PhysicsWorld::Get(), vel::FramePhase::physics);
    vel::Random::Seed(20240601);
    vel::Modules::ResetToDefaults();
    vel::Modules::gameGuide = "NO";
    vel::RegisterRenderComponents();
    vel::RegisterAnimComponents();
    vel::RegisterRunnerComponents();
    vel::RegisterTrackComponents();

    auto data = vel::TrackData::Load(vel::TrackData::DefaultFile());
    vel::GameObject* pool = vel::GameObject::Create("PoolTerrains");
    auto* builder = pool->AddComponent<vel::CreatePoolTerrains>();
    builder->SetContent(data);
    builder->CallStart();
    while (!builder->done()) engine.Frame(0.02);
    vel::Modules::poolTerrains = pool;
    vel::GameObject* cam = vel::GameObject::Create("Main Camera");
    auto* track = cam->AddComponent<vel::TerrainController>();
    track->numEditSpeed = editSpeed;
    engine.Frame(kFrame);

    auto heroes = vel::SceneReader::LoadTemplates(vel::DataDir() / "characters" / "001.json");
    vel::GameObject* g = vel::Instantiate(*heroes.front());
    auto* hero = g->GetComponent<vel::HeroController>();
    vel::Modules::mainCharacter = g;
    vel::AutoplayBot::Enable(true);

    int runs = 0;
    auto startRun = [&] {
        ++runs;
        vel::Modules::statusGame = vel::StatusGame::play;
        vel::Modules::speedAddMoreUse = 1.0f;
        track->ResetTerrain();
        const glm::vec3 p = g->transform().position();
        g->transform().setPosition({0.0f, std::max(p.y, 0.5f), 0.0f});
        hero->ReStart();
    };
    startRun();

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(seconds / kFrame) + 1);
    int overFrames = 0;
    float topSpeed = 0.0f;
    // The golden gates lead into the bonus road now and then: how often, and when first.
    int bonusRoads = 0;
    double firstBonus = -1.0;
    bool onBonus = false;
    while (vel::Time::time() < seconds) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        topSpeed = std::max(topSpeed, vel::Modules::speedGame);
        if (vel::Modules::useBonus && !onBonus) {
            ++bonusRoads;
            if (firstBonus < 0.0) firstBonus = vel::Time::timeAsDouble();
        }
        onBonus = vel::Modules::useBonus;
        // A crash: give the save-me delay a second, then restart as a revive would.
        if (vel::Modules::statusGame == vel::StatusGame::over && ++overFrames > 60) {
            overFrames = 0;
            startRun();
        }
    }

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double v : ms) sum += v;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto* bot = g->GetComponent<vel::AutoplayBot>();
    std::printf("autoplay soak: %.0f game s, %zu frames, world speed factor %.1f\n", seconds,
                ms.size(), editSpeed);
    std::printf("  frame wall time: mean %.3f ms, p99 %.3f ms, max %.3f ms\n",
                sum / static_cast<double>(ms.size()), sorted[sorted.size() * 99 / 100],
                sorted.back());
    std::printf("  peak memory (max RSS): %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    std::printf("  runs started %d (crashes %d), score %.0f, top speedGame %.3f, state at end %d\n",
                runs, runs - 1, vel::Modules::scorePlayer, topSpeed,
                static_cast<int>(vel::Modules::statusGame));
    std::printf("  bonus roads entered %d (first after %.1f game s)\n", bonusRoads, firstBonus);
    if (bot)
        std::printf("  bot: jumps %d, rolls %d, lane changes %d, boards %d\n", bot->jumps,
                    bot->rolls, bot->laneChanges, bot->boardsCalled);
    vel::AutoplayBot::Enable(false);
    engine.Reset();
    return 0;
}
