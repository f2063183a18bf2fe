// The stored keys of the run's actions: what a store may hold and what the game makes of
// it, and binding with conflicts refused.
#include "game/state/KeyBindings.hpp"
#include "platform/input/Input.hpp"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

using vel::InputAction;

class KeyBindingsTest : public ::testing::Test {
  protected:
    void SetUp() override { vel::Input::Reset(); }
    void TearDown() override { vel::Input::Reset(); }
};

TEST_F(KeyBindingsTest, StoredTextIsTakenOnlyWhenItIsSixDistinctKeys) {
    const std::string defaults = "left;right;up;down;space;p";
    struct Case {
        const char* stored;
        const char* applied;
    };
    const Case cases[] = {
        {"", defaults.c_str()},
        {"a;d;w;s;space;p", "a;d;w;s;space;p"},
        {"a;d;w;s;space", defaults.c_str()},      // five keys
        {"a;d;w;s;space;p;q", defaults.c_str()},  // seven
        {"a;a;w;s;space;p", defaults.c_str()},    // one key for two actions
        {"a;d;w;;space;p", defaults.c_str()},     // an empty one
        {"a;d;w;s;escape;p", defaults.c_str()},   // a key the menus keep
        {"a;d;W;s;space;p", defaults.c_str()},    // not a key name the game uses
        {"a;d;w;s;space;p;", defaults.c_str()},
    };
    for (const Case& c : cases) {
        vel::Input::SetKeyBinding(InputAction::Jump, "x");  // what an earlier load left
        EXPECT_EQ(KeyBindings::Apply(c.stored), c.applied) << c.stored;
        EXPECT_EQ(KeyBindings::Text(), c.applied) << c.stored;
    }
}

TEST_F(KeyBindingsTest, AKeyAnotherActionHasIsRefused) {
    InputAction holder = InputAction::Left;
    EXPECT_EQ(KeyBindings::Bind(InputAction::Jump, "j", holder), KeyBindings::Result::Bound);
    EXPECT_EQ(KeyBindings::Bind(InputAction::Left, "j", holder), KeyBindings::Result::Taken);
    EXPECT_EQ(holder, InputAction::Jump);
    EXPECT_EQ(KeyBindings::Bind(InputAction::Jump, "j", holder), KeyBindings::Result::Unchanged);
    for (const char* reserved : {"escape", "back", "backspace", "tab", "return", "shift"})
        EXPECT_EQ(KeyBindings::Bind(InputAction::Roll, reserved, holder),
                  KeyBindings::Result::Refused)
            << reserved;
    EXPECT_EQ(KeyBindings::Text(), "left;right;j;down;space;p");
    KeyBindings::ResetToDefaults();
    EXPECT_EQ(KeyBindings::Text(), "left;right;up;down;space;p");
}

}  // namespace
}  // namespace vel::test
