// The swipe and double-tap recognizer fed through vel::Input's queue, as the window and
// the headless script feed it.
#include "RunnerFixture.hpp"

namespace vel::test {
namespace {

// Drives SwipeInput with queued pointer and key events and reads the outcome from the hero and
// from Modules. Each test starts a run, adds a SwipeInput object, queues an event and then steps
// frames, because the fixture's input system applies the queue at the start of a frame. Time is
// counted in frames of 1/60 second, so the gaps between touches are exact. Tests that start a run
// per case call TearDown and SetUp themselves, so no case inherits the hero, lane or board of the
// one before.
class SwipeInputTest : public RunnerTest {
  protected:
    SwipeInput& Page() {
        vel::GameObject* g = vel::GameObject::Create("MainCamera");
        swipe_ = g->AddComponent<SwipeInput>();
        return *swipe_;
    }
    // One drag: down at `from`, moves in `steps` frames to `to`, held, then up.
    static void Drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
        // The press gets a frame of its own, so it is applied before the first move and fixes
        // where the drag starts.
        vel::Input::QueuePointerDown(from.x, from.y);
        RunnerTest::Frames(1);
        // With 4 steps a drag from x 240 to 340 passes 265, 290, 315 and 340; the last step lands
        // exactly on `to`.
        for (int i = 1; i <= steps; ++i) {
            const glm::vec2 p =
                from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            vel::Input::QueuePointerMove(p.x, p.y);
            RunnerTest::Frames(1);
        }
        vel::Input::QueuePointerUp(to.x, to.y);
        RunnerTest::Frames(1);
    }
    SwipeInput* swipe_ = nullptr;
};

TEST_F(SwipeInputTest, DragsBecomeTheFourCommands) {
    struct Case {
        glm::vec2 to;
        int lane;
        bool jumped, rolled;
    };
    const glm::vec2 c{240, 400};
    // A larger y is an upward drag, so 500 jumps and 300 rolls. The second and fourth cases stray
    // 20 and 10 pixels off their axis and still follow the longer side.
    for (const Case k : {Case{{340, 400}, 1, false, false}, Case{{140, 420}, -1, false, false},
                         Case{{240, 500}, 0, true, false}, Case{{250, 300}, 0, false, true},
                         Case{{340, 500}, 0, true, false} /* diagonal: vertical */}) {
        SCOPED_TRACE(testing::Message() << k.to.x << "," << k.to.y);
        HeroController& h = StartRun();
        Page();
        Drag(c, k.to);
        EXPECT_EQ(h.numberLaneNew, k.lane);
        EXPECT_EQ(!h.doneJumpHero || h.checkFalling, k.jumped);
        EXPECT_EQ(h.isDown, k.rolled);
        TearDown();
        // Needed after the last case too, since gtest runs its own TearDown when the test body
        // ends.
        SetUp();
    }
}

TEST_F(SwipeInputTest, ThresholdScalesWithScreenAndSensitivity) {
    // 1080 × 1920 with a minimum of 20 reference pixels: more than 45 pixels needed.
    HeroController& h = StartRun();
    vel::Device::SetScreenSize(1080, 1920);
    Modules::valueSensitivity = 50;  // no change
    vel::GameObject* g = vel::GameObject::Create("Page");
    SwipeInput* s = g->AddComponent<SwipeInput>();
    // Set before UpdateValueSensitivity, which derives minSwipeDistX and minSwipeDistY from these
    // two values.
    s->originSwipeDistX = s->originSwipeDistY = 20.0f;
    s->UpdateValueSensitivity();
    ASSERT_FLOAT_EQ(s->minSwipeDistX, 20.0f);
    // Ends exactly on the limit, 20 * 1080 / 480 = 45 pixels, which must not count; the next drag
    // is one pixel longer and does.
    Drag({500, 900}, {545, 900}, 9);  // a slow drag that never gets there
    EXPECT_EQ(h.numberLaneNew, 0);
    Drag({500, 900}, {546, 900}, 2);
    EXPECT_EQ(h.numberLaneNew, 1);

    struct Case {
        int setting, offset;
    };
    // The offset is (50 - setting) / 5, so a higher setting needs a shorter swipe: 75 gives -5 and
    // a distance of 15. Each update starts again from the origin distance: 55 after 60 gives 19,
    // not 17.
    for (const Case c :
         {Case{60, -2}, Case{55, -1}, Case{45, 1}, Case{75, -5}, Case{50, 0}, Case{65, -3}}) {
        EXPECT_EQ(SwipeInput::SensitivityOffset(c.setting), c.offset) << c.setting;
        Modules::valueSensitivity = c.setting;
        s->UpdateValueSensitivity();
        EXPECT_FLOAT_EQ(s->minSwipeDistX, 20.0f + static_cast<float>(c.offset));
        EXPECT_FLOAT_EQ(s->minSwipeDistY, 20.0f + static_cast<float>(c.offset));
    }
}

TEST_F(SwipeInputTest, OneCommandPerTouch) {
    HeroController& h = StartRun();
    Page();
    vel::Input::QueuePointerDown(100, 400);
    Frames(1);
    // The first move is already a swipe to the right. The last one goes 300 pixels back to the
    // left, so a second command would show in the lane or in addMoreMove.
    for (float x : {200.0f, 300.0f, 400.0f, 100.0f}) {  // keeps dragging after the swipe
        vel::Input::QueuePointerMove(x, 400);
        Frames(1);
    }
    EXPECT_EQ(h.numberLaneNew, 1);
    EXPECT_EQ(h.addMoreMove, 0) << "the rest of the touch sends nothing";
    vel::Input::QueuePointerUp(100, 400);
    Frames(1);
}

TEST_F(SwipeInputTest, DoubleTapCallsTheHoverboardOnlyWithinAQuarterSecond) {
    struct Case {
        int framesApart;
        bool board;
    };
    for (const Case c : {Case{12, true} /* 0.2 s */, Case{18, false} /* 0.3 s */}) {
        SCOPED_TRACE(c.framesApart);
        HeroController& h = StartRun();
        Page();
        const int skis = Modules::totalSkis;
        vel::Input::QueuePointerDown(240, 400);
        Frames(1);
        vel::Input::QueuePointerUp(240, 400);
        // One frame has passed since the press, so the second press lands framesApart frames after
        // the first: 12 or 18, either side of the 15 that make a quarter second.
        Frames(c.framesApart - 1);
        vel::Input::QueuePointerDown(245, 400);  // 5 reference pixels away
        Frames(1);
        vel::Input::QueuePointerUp(245, 400);
        Frames(1);
        EXPECT_EQ(Modules::useSkis, c.board);
        EXPECT_EQ(Modules::totalSkis, c.board ? skis - 1 : skis);
        if (c.board) {
            EXPECT_EQ(h.typeAniRun, TypeAniRun::runSkis);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SwipeInputTest, APressThatMovesIsNeitherHalfOfADoubleTap) {
    // Quick presses at one spot; only the two that never move make a double tap.
    struct Case {
        const char* name;
        bool firstMoves, secondMoves;
    };
    for (const Case c : {Case{"two swipes", true, true}, Case{"swipe then tap", true, false},
                         Case{"tap then swipe", false, true}}) {
        SCOPED_TRACE(c.name);
        StartRun();
        Page();
        const int skis = Modules::totalSkis;
        const glm::vec2 at{240, 400};
        // The second press comes 6 frames after a first that moves and 4 after one that does not,
        // well within a quarter second, so movement alone must rule out the double tap.
        for (const bool moves : {c.firstMoves, c.secondMoves}) {
            if (moves) {
                Drag(at, at + glm::vec2(0, 60), 2);
            } else {
                vel::Input::QueuePointerDown(at.x, at.y);
                Frames(1);
                vel::Input::QueuePointerUp(at.x, at.y);
                Frames(1);
            }
            Frames(2);
        }
        EXPECT_FALSE(Modules::useSkis);
        EXPECT_EQ(Modules::totalSkis, skis);
        TearDown();
        SetUp();
    }
}

TEST_F(SwipeInputTest, DesktopKeysArriveThroughTheSamePointerPath) {
    HeroController& h = StartRun();
    Page();
    vel::Input::SetSteering(true);  // the play page sets it while the run is in play
    vel::Input::QueueKey("left", true);
    Frames(8);
    vel::Input::QueueKey("left", false);
    EXPECT_EQ(h.numberLaneNew, -1);
    // 24 frames, longer than the double-tap window, and the first of them applies the release of
    // the left key.
    Seconds(0.4f);
    vel::Input::QueueKey("space", true);  // double tap
    Frames(6);
    EXPECT_TRUE(Modules::useSkis);
}

TEST_F(SwipeInputTest, PausedGameRecognizesNoSwipe) {
    HeroController& h = StartRun();
    Page();
    vel::Time::setTimeScale(0.0f);
    // Frames still run at time scale 0 and the queue is still applied. The 160 pixel drag would
    // change lane in a running game.
    Drag({240, 400}, {400, 400});
    vel::Time::setTimeScale(1.0f);
    EXPECT_EQ(h.numberLaneNew, 0);
}

}  // namespace
}  // namespace vel::test
