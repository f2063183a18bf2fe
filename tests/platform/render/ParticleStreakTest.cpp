// Particles with a stretch draw as streaks along their motion on screen; without, round.
#include "OffscreenWindow.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace vel::test {
namespace {

class ParticleStreakTest : public RenderTest {
  protected:
    // The lit extent (pixels brighter than the black sky) of the row and the column
    // through the middle of the window.
    glm::ivec2 LitExtent() {
        const std::vector<uint8_t> px = renderer_->ReadScreenRGBA();
        const int w = window_.width(), h = window_.height();
        glm::ivec2 n{0};
        for (int x = 0; x < w; ++x) n.x += Pixel(px, w, x, h / 2).r > 60;
        for (int y = 0; y < h; ++y) n.y += Pixel(px, w, w / 2, y).r > 60;
        return n;
    }

    // One white particle at the centre of the view, moving right at 10 units a second.
    glm::ivec2 Draw(float stretch) {
        Engine::Get().Reset();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().setPosition({0, 0, -10});
        cam->AddComponent<Camera>()->clearColor = {0, 0, 0, 1};
        GameObject* fx = GameObject::Create("Streak");
        fx->transform().setEulerAngles({0, 0, -90});  // up axis to the right
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->emissionRate = 0;
        ps->coneAngle = 0;
        ps->speedMin = ps->speedMax = 10;
        ps->lifetimeMin = ps->lifetimeMax = 10;
        ps->sizeStart = ps->sizeEnd = 0.5f;
        ps->colorStart = ps->colorEnd = glm::vec4(1);
        ps->gravity = glm::vec3(0);
        ps->stretch = stretch;
        ps->Emit(1);
        renderer_->RenderFrame();
        return LitExtent();
    }
};

TEST_F(ParticleStreakTest, StretchDrawsAStreakAlongTheMotion) {
    const glm::ivec2 round = Draw(0.0f);
    ASSERT_GT(round.x, 0) << "the particle is on screen";
    EXPECT_NEAR(round.x, round.y, round.y / 4 + 2) << "a round sprite";
    const glm::ivec2 streak = Draw(0.2f);  // 0.5 + 10 x 0.2 = 2.5 units long
    EXPECT_GT(streak.x, 3 * streak.y) << "long across, along the motion";
    EXPECT_NEAR(streak.y, round.y, round.y / 4 + 2) << "as thick as the sprite";
}

}  // namespace
}  // namespace vel::test
