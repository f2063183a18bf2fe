// The showcase scene drawn offscreen and checked region by region.
#include "OffscreenWindow.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Scene.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/Showcase.hpp"

#include <filesystem>

namespace vel::test {
namespace {

class ShowcaseTest : public RenderTest {
  protected:
    // Mean colour of a rectangle given in fractions of the window, from the bottom left.
    glm::vec3 Mean(const std::vector<uint8_t>& px, float x0, float y0, float x1, float y1) const {
        int w = window_.width(), h = window_.height();
        glm::dvec3 sum(0.0);
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y) {
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                sum += glm::dvec3(Pixel(px, w, x, y));
                ++n;
            }
        }
        return glm::vec3(sum / double(std::max(n, 1)));
    }
    static float Luma(glm::vec3 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
};

TEST_F(ShowcaseTest, RegionsLookRight) {
    RegisterShowcaseScene();
    ASSERT_TRUE(SceneManager::LoadScene("showcase"));
    Engine::Get().AddSystem(renderer_.get(), FramePhase::render);
    const std::string shot = std::string(VELMORA_BINARY_DIR) + "/showcase_test.png";
    std::filesystem::remove(shot);
    bool written = false;
    for (int i = 0; i < 20; ++i) {
        if (i == 19) renderer_->RequestScreenshot(shot, [&](bool ok) { written = ok; });
        Engine::Get().Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::vector<uint8_t> px = renderer_->ReadScreenRGBA();
    ASSERT_EQ(px.size(), size_t(540) * 960 * 4);

    // Sky: the top band is the clear colour, which is also the fog colour.
    glm::vec3 sky = Mean(px, 0.4f, 0.93f, 0.6f, 0.99f);
    EXPECT_NEAR(sky.r, 0x9f, 12);
    EXPECT_NEAR(sky.g, 0xd8, 12);
    EXPECT_NEAR(sky.b, 0xf5, 12);
    // Track between the figure and the horizon: sleepers and gravel, darker than sky.
    glm::vec3 track = Mean(px, 0.1f, 0.05f, 0.3f, 0.2f);
    EXPECT_LT(Luma(track), Luma(sky) - 30);
    // The figure: the same region drawn without it must differ clearly.
    GameObject* runner = SceneManager::Find("Runner");
    ASSERT_NE(runner, nullptr);
    glm::vec3 withFigure = Mean(px, 0.46f, 0.33f, 0.54f, 0.42f);
    SetAllRenderers(*runner, false);
    renderer_->RenderFrame();
    glm::vec3 without = Mean(renderer_->ReadScreenRGBA(), 0.46f, 0.33f, 0.54f, 0.42f);
    EXPECT_GT(glm::length(withFigure - without), 25.0f);
    // A busy scene still costs few draw calls: one per mesh and material pair.
    EXPECT_GT(renderer_->stats().instances, 300);
    EXPECT_LT(renderer_->stats().drawCalls, 60);
    Engine::Get().RemoveSystem(renderer_.get());
}

}  // namespace
}  // namespace vel::test
