// Frames per second and p99 frame time of the showcase and of 300 moving lit objects.
// Run pinned to two cores: taskset -c 0,1 bench_render [frames]
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Showcase.hpp"
#include "platform/render/Window.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vel;

namespace {

// Spins and bobs its object every frame, so every matrix changes.
class Mover : public Behaviour<Mover> {
  public:
    // Seconds added to the clock, so objects with different values are at different points of the
    // same motion.
    float phase = 0;
    glm::vec3 base{0};
    // Keeps the starting position as a fixed anchor; Update writes an absolute position from it,
    // so the bobbing never accumulates into drift.
    void Start() override { base = transform().localPosition(); }
    void Update() override {
        float t = Time::time() + phase;
        // The sine is remapped to 0..1, so an object placed at height 0.5 moves between 0.5 and
        // 1.5 and never dips below its start.
        transform().setLocalPosition(base + glm::vec3(0, 0.5f + 0.5f * std::sin(t * 3.0f), 0));
        transform().setLocalEulerAngles({0, t * 90.0f, t * 30.0f});
    }
};

void BuildMovingScene() {
    // Settings are shared through Get(), so they are reset first to keep the previous scene's
    // values out of this one.
    RenderSettings::Reset();
    RenderSettings::Get().fogStart = 30;
    RenderSettings::Get().fogEnd = 90;
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().setPosition({0, 9, -14});
    cam->transform().setEulerAngles({22, 0, 0});
    cam->AddComponent<Camera>()->clearColor = {0.62f, 0.82f, 0.95f, 1};
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().setEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(MeshFactory::Plane(60, 80, 6, 8),
                                                             MakeMaterial({0.55f, 0.8f, 0.42f, 1}));
    MeshPtr meshes[3] = {MeshFactory::RoundedBox({1, 1, 1}, 0.15f, 2), MeshFactory::Sphere(0.6f),
                         MeshFactory::Capsule(0.35f, 1.4f)};
    MaterialPtr mats[3] = {MakeMaterial({0.95f, 0.45f, 0.3f, 1}),
                           MakeMaterial({0.3f, 0.6f, 0.95f, 1}),
                           MakeMaterial({1.0f, 0.85f, 0.25f, 1})};
    for (int i = 0; i < 300; ++i) {
        GameObject* o = GameObject::Create("Thing");
        // Lays out 15 columns by 20 rows, centred on x. For example, i = 17 is column 2, row 1,
        // giving x = -9.0 and z = 2.2.
        o->transform().setPosition({float(i % 15) * 1.8f - 12.6f, 0.5f, float(i / 15) * 2.2f});
        // The material index advances once per three objects, so all nine mesh and material pairs
        // occur; i = 4 takes mesh 1 with material 1.
        o->AddComponent<MeshRenderer>(meshes[i % 3], mats[(i / 3) % 3]);
        o->AddComponent<Mover>()->phase = float(i) * 0.37f;
        o->AddComponent<BlobShadow>()->radius = 0.5f;
    }
}

// Needs a positive frame count: with no samples, the percentile lookup and the averages would have
// nothing to work on. main passes at least 30.
void Measure(const char* name, Renderer& renderer, int frames) {
    std::vector<double> ms;
    // The first 30 frames are warm-up and go unrecorded, so 600 requested frames means 630 are
    // run.
    for (int i = 0; i < frames + 30; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        // The step is constant however long the frame really took, so a slow machine is given the
        // same steps as a fast one.
        Engine::Get().Frame(1.0 / 60.0);
        glFinish();  // count the whole software-rendered frame, not just its submission
        auto t1 = std::chrono::steady_clock::now();
        if (i >= 30) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    double total = 0;
    for (double v : ms) total += v;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // With 30 samples, 29.7 truncates to index 29, the slowest frame; with 600 the index is 594.
    double p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    const auto& s = renderer.stats();
    std::printf(
        "%-22s %4d frames  %7.1f fps  mean %6.2f ms  p50 %6.2f ms  p99 %6.2f ms  "
        "draws %d  instances %d  triangles %ld\n",
        name, frames, 1000.0 * double(ms.size()) / total, total / double(ms.size()),
        sorted[sorted.size() / 2], p99, s.drawCalls, s.instances, s.triangles);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 and is raised to 30, as is any smaller count.
    int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 600;
    log::SetLevel(log::Level::Warn);
    Window window;
    WindowDesc desc;
    // Waiting for the display's refresh would otherwise be counted in the frame times.
    desc.vsync = false;
    if (!window.Open(desc)) {
        std::fprintf(stderr, "bench_render: %s\n", window.error().c_str());
        return 1;
    }
    Renderer renderer(&window);
    Engine::Get().AddSystem(&renderer, FramePhase::render);
    std::printf("%dx%d, %s, %s\n", window.width(), window.height(), window.videoDriver().c_str(),
                window.rendererName().c_str());

    RegisterShowcaseScene();
    if (!SceneManager::LoadScene("showcase")) return 1;
    Measure("showcase", renderer, frames);

    SceneManager::Register("bench-moving", [](Scene&) { BuildMovingScene(); });
    SceneManager::LoadScene("bench-moving");
    Measure("300 moving lit objects", renderer, frames);

    // The engine was given the address of a local renderer, so it is unregistered before that
    // object is destroyed.
    Engine::Get().RemoveSystem(&renderer);
    Engine::Get().Reset();
    return 0;
}
