// The camera's hand-over, follow step, roof rule, pin and the hero's follow-time changes.
#include "RunnerFixture.hpp"

namespace vel::test {
namespace {

// Tests how the camera takes over from its start point and then follows a hero who is really
// running. Camera builds a bare camera with a known offset and no menu animation, and the tests
// run frames or call the follow step directly and read the transform. Where both are needed, the
// run is started before the camera is made. The last test uses neither and drives the smoothing
// function alone.
class CameraFollowTest : public RunnerTest {
  protected:
    CameraController& Camera() {
        vel::GameObject* g = vel::GameObject::Create("MainCamera");
        cam_ = g->AddComponent<CameraController>();
        cam_->originPoint = {0.0f, 6.0f, -9.0f};
        cam_->originAngle = {17.0f, 0.0f, 0.0f};
        return *cam_;
    }
    CameraController* cam_ = nullptr;
};

TEST_F(CameraFollowTest, NothingBeforeTheHandOverThenFollowsWithTheOffset) {
    HeroController& h = StartRun();
    CameraController& c = Camera();
    c.objectFollow = &h.gameObject();
    // Puts the camera back to before its hand-over and drops calls still waiting, so that nothing
    // but CallStart below can begin the following.
    c.mesStartFollow = false;
    c.CancelInvoke();
    c.transform().setPosition({3, 3, 3});
    Frames(10);
    EXPECT_EQ(c.transform().position(), glm::vec3(3, 3, 3));

    c.CallStart();
    EXPECT_EQ(c.transform().position(), c.originPoint);
    Seconds(0.15f);  // no menu animation on this camera: handed over at the first check
    EXPECT_TRUE(c.mesStartFollow);
    EXPECT_EQ(c.deltaPoint, c.originPoint);
    h.MoveRight(true);
    Seconds(1.5f);
    // The hero is now in the right lane at x = 5, and the camera keeps its offset of 6 up and 9
    // back from there.
    EXPECT_NEAR(c.transform().position().x, 5.0f, 0.05f);
    EXPECT_NEAR(c.transform().position().y, 6.0f, 0.05f);
    EXPECT_NEAR(c.transform().position().z, -9.0f, 0.01f);
    EXPECT_NEAR(c.transform().eulerAngles().x, 17.0f, 0.05f);
}

TEST_F(CameraFollowTest, JumpSlowsTheFollowAndLandingRestoresIt) {
    HeroController& h = StartRun();
    CameraController& c = Camera();
    Seconds(0.15f);
    h.MoveUp(true);
    EXPECT_FLOAT_EQ(c.timeFollow, 1.0f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(c.timeFollow, c.originTimeFollow);
    h.ColliderWithBarrier(TypeFalling::backScene);
    EXPECT_FLOAT_EQ(c.timeFollow, 0.01f) << "thrown into the camera: it snaps";
}

TEST_F(CameraFollowTest, RoofRuleAndPin) {
    StartRun();
    CameraController& c = Camera();
    Seconds(0.15f);
    c.timeFollow = 0.0001f;  // snap, to read the offset directly
    vel::GameObject& hero = *Modules::mainCharacter;
    struct Case {
        float heroY;
        bool allow;
        bool flying;
        float camY;
    };
    // Offsets: plain 6; under a roof 6 - (y - h) / 2.5.
    for (const Case k :
         {Case{4.0f, true, false, 10.0f}, Case{4.0f, false, false, 4.0f + 6.0f - 5.0f / 2.5f},
          Case{-1.0f, false, false, 5.0f}, Case{14.0f, false, false, 20.0f},
          Case{4.0f, false, true, 10.0f},
          Case{-10.0f, false, false, -10.0f + 6.0f - 10.7f / 2.5f}}) {
        SCOPED_TRACE(k.heroY);
        // Either flag turns the roof rule off. With the hero at y = 4 the camera then stands at
        // 10; with both false it stands at 4 + 6 - 5 / 2.5 = 8.
        Modules::allowUseHoverbike = k.allow;
        Modules::useRocket = k.flying;
        hero.transform().setPosition({0.0f, k.heroY, 0.0f});
        // Called directly, with no frame in between, so that physics cannot move the hero from the
        // height just set.
        c.FollowStep(1.0f / 60.0f);
        EXPECT_NEAR(c.transform().position().y, k.camY, 1e-3f);
    }
    Modules::useRocket = false;

    // The pin is asked for 1.5 seconds: after 1.0 it must still hold, and after 1.0 + 0.6 = 1.6
    // following is back. The unchanged velocity shows that no follow step ran meanwhile.
    c.SetPointAngle({0.0f, 19.5f, -5.5f}, {25.0f, 0.0f, 0.0f}, 1.5f, 1.0f);
    const glm::vec3 vel = c.velocityPoint;
    Seconds(1.0f);
    EXPECT_EQ(c.transform().position(), glm::vec3(0.0f, 19.5f, -5.5f)) << "pinned";
    EXPECT_EQ(c.velocityPoint, vel);
    Seconds(0.6f);
    EXPECT_TRUE(c.allowFollow);
    EXPECT_LT(c.transform().position().y, 19.5f) << "back to following, smoothly";
}

TEST_F(CameraFollowTest, SmoothDampNeverOvershoots) {
    // v carries the speed from one call to the next and must be kept between them. 120 steps are 2
    // seconds, eight times the smoothing time of 0.25.
    float v = 0.0f, x = 0.0f;
    for (int i = 0; i < 120; ++i) {
        x = SmoothDamp(x, 10.0f, v, 0.25f, 1.0f / 60.0f);
        ASSERT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10.0f, 0.01f);
}

}  // namespace
}  // namespace vel::test
