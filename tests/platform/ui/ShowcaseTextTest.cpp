// The showcase drawn off-screen: every language's greeting line shows up as text.
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/io/Device.hpp"
#include "platform/render/CanvasFit.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/Showcase.hpp"
#include "platform/render/Window.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ShowcaseUi.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vel {
namespace {

TEST(ShowcaseText, EveryLanguageLineIsDrawn) {
    Engine::Get().Reset();
    Window window;
    WindowDesc desc;
    desc.vsync = false;
    // Skips before any system is registered, so there is nothing to undo on this path.
    if (!window.Open(desc)) GTEST_SKIP() << "no GL context: " << window.error();
    Device::SetScreenSize(window.width(), window.height());  // the UI fits itself to it
    // Declared after the window, so it is destroyed before the window it points to.
    auto renderer = std::make_unique<Renderer>(&window);
    UiSystem ui;
    Engine::Get().AddSystem(&ui, FramePhase::ui);
    Engine::Get().AddSystem(renderer.get(), FramePhase::render);
    RegisterShowcaseScene();
    RegisterShowcaseUi();
    ASSERT_TRUE(SceneManager::LoadScene("showcase"));
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60.0);
    // The request is met by the next rendered frame, hence the extra Frame call. The checks below
    // read the pixels directly and don't use the file.
    renderer->RequestScreenshot(VELMORA_BINARY_DIR "/showcase_text_test.png");
    Engine::Get().Frame(1.0 / 60.0);
    const std::vector<uint8_t> px = renderer->ReadScreenRGBA();
    const int w = window.width(), h = window.height();
    ASSERT_EQ(px.size(), size_t(w) * size_t(h) * 4);
    // Maps canvas units to window pixels, so the text rectangles can be looked up in the picture
    // at any window size.
    const CanvasFit fit = CanvasFit::Compute(kReferenceCanvas, glm::vec2(w, h));

    const char* languages[] = {"English", "Russian",    "French",    "German",
                               "Spanish", "Portuguese", "Arabic",    "Japanese",
                               "Korean",  "Chinese",    "Vietnamese"};
    for (const char* lang : languages) {
        // Each greeting line is an object named after its language; the name here must match the
        // one in the scene.
        GameObject* line = SceneManager::Find(lang);
        ASSERT_NE(line, nullptr) << lang;
        auto* rect = line->GetComponent<RectTransform>();
        ASSERT_NE(rect, nullptr);
        // The corners serve directly as pixel rows and columns, with no vertical flip, because the
        // rows read back run from the bottom up.
        const glm::vec2 lo = fit.CanvasToScreen(rect->canvasMin());
        const glm::vec2 hi = fit.CanvasToScreen(rect->canvasMax());
        // White glyphs on the dark band: count bright pixels, and how far they spread.
        int bright = 0, minX = w, maxX = 0;
        for (int y = int(lo.y); y < int(hi.y); ++y) {
            for (int x = int(lo.x); x < int(hi.x); ++x) {
                const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                // All three channels must be high, so a strongly coloured background pixel doesn't
                // count as text.
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                    ++bright;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        EXPECT_GT(bright, 150) << lang << ": no text drawn";
        // With no bright pixel minX stays w and maxX stays 0, so the spread is negative and this
        // check fails too rather than passing by accident.
        EXPECT_GT(maxX - minX, 120) << lang << ": the line is too short to be the whole sentence";
        // Centred: the ink sits around the middle of the line.
        EXPECT_NEAR((minX + maxX) / 2.0, (lo.x + hi.x) / 2.0, 25.0) << lang;
    }
    Engine::Get().Reset();
    // The engine was given plain pointers to the renderer and the local ui, so both must be taken
    // out before they are destroyed at the end of the test.
    Engine::Get().RemoveSystem(renderer.get());
    Engine::Get().RemoveSystem(&ui);
    // Undoes the screen size set above, so later tests in the same process don't inherit this
    // window's size.
    Device::Reset();
}

}  // namespace
}  // namespace vel
