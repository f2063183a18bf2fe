// The input queue: swipe and double-tap synthesis, one transition per frame, keys.
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/io/Device.hpp"

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vel {
namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Device::SetScreenSize(480, 800);
    }
    void TearDown() override { Input::Reset(); }

    // One letter per frame: D down, M move (held), U up, . nothing.
    static std::string Frames(int n, std::vector<glm::vec2>* positions = nullptr) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            Input::BeginFrame();
            char c = '.';
            if (Input::GetPointerDown())
                c = 'D';
            else if (Input::GetPointerUp())
                c = 'U';
            else if (Input::GetPointer())
                c = 'M';
            s += c;
            if (positions) positions->push_back(Input::pointerPosition());
        }
        return s;
    }
};

TEST_F(InputTest, SwipesPlayAPointerDragAcrossFrames) {
    struct Case {
        SwipeDirection dir;
        glm::vec2 end;
    };
    // 480x960: 150 reference pixels are 150 across and 180 up.
    Device::SetScreenSize(480, 960);
    for (const Case& c :
         {Case{SwipeDirection::Left, {90, 480}}, Case{SwipeDirection::Right, {390, 480}},
          Case{SwipeDirection::Up, {240, 660}}, Case{SwipeDirection::Down, {240, 300}}}) {
        Input::Reset();
        Input::QueueSwipe(c.dir);
        std::vector<glm::vec2> pos;
        EXPECT_EQ(Frames(6, &pos), "DMMMU.");
        EXPECT_EQ(pos[0], glm::vec2(240, 480));
        EXPECT_EQ(pos[4], c.end);
        // The moves head steadily from the centre to the end.
        const float d1 = glm::length(pos[1] - pos[0]), d2 = glm::length(pos[2] - pos[0]);
        EXPECT_GT(d1, 0.0f);
        EXPECT_GT(d2, d1);
    }
}

TEST_F(InputTest, QueuedGesturesDoNotOverlap) {
    Input::QueueSwipe(SwipeDirection::Left);
    Input::QueueDoubleTap();
    EXPECT_EQ(Frames(10), "DMMMUDUDU.");
}

TEST_F(InputTest, ClickInOneFrameStillShowsDownThenUp) {
    Input::QueuePointerDown(10, 20);
    Input::QueuePointerUp(10, 20);
    Input::QueuePointerDown(30, 40);
    EXPECT_EQ(Frames(4), "DUDM");
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(30, 40));
}

TEST_F(InputTest, KeysSteerInARunAndMoveTheFocusElsewhere) {
    // In a run the bound key plays the swipe; an unbound letter plays nothing.
    Input::SetSteering(true);
    Input::QueueKey("left", true);
    Input::QueueKey("left", false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown("left"));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey("left"));
    EXPECT_TRUE(Input::GetPointerDown()) << "the left key plays a left swipe";
    Input::Reset();
    Input::SetSteering(true);
    Input::QueueKey("a", true);
    EXPECT_EQ(Frames(3), "...") << "'a' is bound to nothing";

    // Rebound, the new key steers and the old one no longer does.
    Input::Reset();
    Input::SetSteering(true);
    Input::SetKeyBinding(InputAction::Left, "a");
    Input::QueueKey("a", true);
    EXPECT_EQ(Frames(6), ".DMMMU");
    Input::QueueKey("left", true);
    EXPECT_EQ(Frames(3), "...");

    // Outside a run arrows and Tab move the focus and Enter presses, nothing swipes.
    Input::Reset();
    Input::QueueKey("left", true);
    Input::BeginFrame();
    EXPECT_EQ(Input::navMove(), NavMove::Left);
    Input::QueueKey("return", true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::activatePressed());
    Input::QueueKey("shift", true);
    Input::QueueKey("tab", true);
    Input::BeginFrame();
    EXPECT_EQ(Input::navMove(), NavMove::Previous);
    EXPECT_EQ(Frames(3), "...");
    EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);

    for (const char* back : {"escape", "backspace", "back"}) {
        Input::Reset();
        Input::QueueKey(back, true);
        Input::BeginFrame();
        EXPECT_TRUE(Input::backPressed()) << back;
        Input::BeginFrame();
        EXPECT_FALSE(Input::backPressed()) << back << " counts once";
    }
    // A controls row waiting for a key: Escape is just a key then.
    Input::Reset();
    Input::SetKeyCapture(true);
    Input::QueueKey("escape", true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::backPressed());
    EXPECT_EQ(Input::keysTyped(), std::vector<std::string>{"escape"});
}

TEST_F(InputTest, PadButtonsPlayTheSwipesInARunAndNavigateElsewhere) {
    struct Case {
        PadButton button;
        const char* frames;  // the gesture the button plays in a run, from the next frame
    };
    for (const Case& c : {Case{PadButton::Left, ".DMMMU"}, Case{PadButton::Right, ".DMMMU"},
                          Case{PadButton::Up, ".DMMMU"}, Case{PadButton::A, ".DMMMU"},
                          Case{PadButton::Down, ".DMMMU"}, Case{PadButton::B, ".DMMMU"},
                          Case{PadButton::X, ".DUDU."}, Case{PadButton::Y, "......"}}) {
        Input::Reset();
        Input::SetSteering(true);
        Input::QueuePadButton(c.button, true);
        Input::QueuePadButton(c.button, false);
        EXPECT_EQ(Frames(6), c.frames) << static_cast<int>(c.button);
        EXPECT_EQ(Input::lastDevice(), InputDevice::Pad);
    }
    // A second A soon after the first rides the board.
    Input::Reset();
    Input::SetSteering(true);
    Input::QueuePadButton(PadButton::A, true);
    Input::QueuePadButton(PadButton::A, false);
    Input::QueuePadButton(PadButton::A, true);
    const std::string frames = Frames(12);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 'D'), 3)
        << frames << ": a swipe, then two taps";
    EXPECT_NE(frames.find("DUDU"), std::string::npos) << frames;

    Input::Reset();
    Input::SetSteering(true);
    Input::QueuePadButton(PadButton::Start, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::pausePressed());

    // Outside a run: the d-pad moves the focus, A presses, B is the back key.
    Input::Reset();
    Input::QueuePadButton(PadButton::Down, true);
    Input::BeginFrame();
    EXPECT_EQ(Input::navMove(), NavMove::Down);
    Input::QueuePadButton(PadButton::A, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::activatePressed());
    Input::QueuePadButton(PadButton::B, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::backPressed());
    EXPECT_EQ(Frames(3), "...");
}

TEST_F(InputTest, TextEntryTakesLettersAndBackspace) {
    Input::SetTextInputActive(true);
    Input::QueueKey("w", true);
    Input::QueueKey("backspace", true);
    Input::QueueKey("backspace", true, true);  // key repeat
    Input::QueueText("wé");
    Input::BeginFrame();
    EXPECT_FALSE(Input::backPressed());
    EXPECT_EQ(Input::textTyped(), "wé");
    EXPECT_EQ(Input::keysTyped(), (std::vector<std::string>{"w", "backspace", "backspace"}));
    EXPECT_EQ(Frames(3), "...") << "no swipe while typing";
}

TEST_F(InputTest, QuitLastsOneFrame) {
    Input::QueueQuit();
    Input::BeginFrame();
    EXPECT_TRUE(Input::quitRequested());
    Input::BeginFrame();
    EXPECT_FALSE(Input::quitRequested());
}

TEST_F(InputTest, TheLeftStickPressesTheDpadOncePerPush) {
    // SDL's axes: 0 across (right positive), 1 up and down (down positive). What the
    // stick's readings press, frame by frame: R, L, U, D a press, r, l, u, d a release.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> readings;  // one per frame
        const char* presses;
    };
    const Case cases[] = {
        {"a push right and back", {{0, 20000}, {0, 30000}, {0, 12000}, {0, 4000}}, "R..r"},
        {"inside the dead zone", {{0, 15000}, {1, -15000}, {0, 0}}, "..."},
        {"up, the larger of the two", {{0, 9000}, {1, -22000}, {1, 0}, {0, 0}}, ".Uu."},
        {"down and left", {{1, 26000}, {1, 0}, {0, -26000}, {0, 0}}, "DdLl"},
    };
    for (const Case& c : cases) {
        Input::Reset();
        InputSystem pad;
        std::string got;
        for (const auto& [axis, value] : c.readings) {
            pad.OnPadAxis(axis, value);
            Input::BeginFrame();
            char ch = '.';
            const std::pair<PadButton, char> dirs[] = {{PadButton::Right, 'r'},
                                                       {PadButton::Left, 'l'},
                                                       {PadButton::Up, 'u'},
                                                       {PadButton::Down, 'd'}};
            for (const auto& [b, name] : dirs) {
                if (Input::GetPadDown(b)) ch = static_cast<char>(std::toupper(name));
                if (Input::GetPadUp(b)) ch = name;
            }
            got += ch;
        }
        EXPECT_EQ(got, c.presses) << c.what;
    }
}

}  // namespace
}  // namespace vel
