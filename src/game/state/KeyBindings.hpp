// KeyBindings: the keyboard keys of the run's actions, as stored and as the player sets
// them in the controls panel.
#pragma once

#include "platform/input/Input.hpp"

#include <string>

namespace vel {

class KeyBindings {
  public:
    // Stored form: the six key names in action order (left, right, jump, roll,
    // hoverboard, pause) joined by ";". Applies a stored text to the input layer and
    // returns what it applied: the defaults when the text is empty or not six distinct
    // key names.
    static std::string Apply(const std::string& stored);
    // The bindings in use, in stored form.
    [[nodiscard]] static std::string Text();

    enum class Result { Bound, Unchanged, Taken, Refused };
    // Binds `key` to `action` unless another action has it (Taken, `holder` set) or it
    // is a key the menus need (Escape, Back, Tab, Enter, Shift: Refused).
    static Result Bind(vel::InputAction action, const std::string& key, vel::InputAction& holder);
    static void ResetToDefaults();

    // The text key of an action's row label ("controlLeft", ...).
    [[nodiscard]] static const char* LabelKey(vel::InputAction action);
    // How a key name is shown on a row: "SPACE", "LEFT", "P".
    [[nodiscard]] static std::string KeyLabel(const std::string& key);
};

}  // namespace vel
