// KeyBindings: stored text, validation and binding with conflicts refused.
#include "game/state/KeyBindings.hpp"

#include "platform/io/Log.hpp"

#include <cctype>
#include <set>
#include <vector>

namespace vel {
namespace {

using vel::Input;
using vel::InputAction;

// Accepts 1 to 12 lower-case letters or digits, so "space" and "p" pass while "Space", "" and
// "a;b" fail. A passing name therefore never holds the ";" that joins the stored form.
bool IsKeyName(const std::string& key) {
    if (key.empty() || key.size() > 12) return false;
    for (char c : key) {
        // The cast to unsigned char is needed because the character tests are undefined for
        // negative char values.
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool IsReserved(const std::string& key) {
    for (const char* k : {"escape", "back", "backspace", "tab", "return", "shift"})
        if (key == k) return true;
    return false;
}

InputAction ActionAt(int i) {
    return static_cast<InputAction>(i);
}

}  // namespace

std::string KeyBindings::Apply(const std::string& stored) {
    // Defaults go in first, so both early returns leave the input layer with a complete set of
    // keys.
    Input::ResetKeyBindings();
    if (stored.empty()) return Text();
    std::vector<std::string> keys;
    // Splits at each ";". A trailing ";" adds an empty last piece, which fails the count or the
    // name check below.
    for (size_t start = 0;;) {
        const size_t at = stored.find(';', start);
        keys.push_back(
            stored.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    bool ok = keys.size() == static_cast<size_t>(vel::kInputActionCount);
    std::set<std::string> seen;
    // The insert reports false for a repeated key. No key is set until the whole list has passed,
    // so a bad text is never half applied.
    for (const std::string& k : keys)
        ok = ok && IsKeyName(k) && !IsReserved(k) && seen.insert(k).second;
    if (!ok) {
        vel::log::Warn("Input",
                       "stored key bindings \"{}\" are not six distinct keys; defaults used",
                       stored.substr(0, 80));
        return Text();
    }
    for (int i = 0; i < vel::kInputActionCount; ++i)
        Input::SetKeyBinding(ActionAt(i), keys[static_cast<size_t>(i)]);
    return Text();
}

std::string KeyBindings::Text() {
    std::string out;
    for (int i = 0; i < vel::kInputActionCount; ++i) {
        if (i) out += ';';
        out += Input::KeyBinding(ActionAt(i));
    }
    return out;
}

KeyBindings::Result KeyBindings::Bind(InputAction action, const std::string& key,
                                      InputAction& holder) {
    if (!IsKeyName(key) || IsReserved(key)) return Result::Refused;
    // Tested before the search for a holder; otherwise the action's own key would be reported as
    // taken by itself.
    if (Input::KeyBinding(action) == key) return Result::Unchanged;
    InputAction other;
    if (Input::ActionOfKey(key, other)) {
        // `holder` is written only on this path, so callers may read it only after Taken.
        holder = other;
        return Result::Taken;
    }
    Input::SetKeyBinding(action, key);
    return Result::Bound;
}

void KeyBindings::ResetToDefaults() {
    Input::ResetKeyBindings();
}

const char* KeyBindings::LabelKey(InputAction action) {
    switch (action) {
        case InputAction::Left:
            return "controlLeft";
        case InputAction::Right:
            return "controlRight";
        case InputAction::Jump:
            return "controlJump";
        case InputAction::Roll:
            return "controlRoll";
        case InputAction::Hoverboard:
            return "controlHoverboard";
        case InputAction::Pause:
            return "controlPause";
    }
    // Reached only for a value outside the listed actions.
    return "controlLeft";
}

std::string KeyBindings::KeyLabel(const std::string& key) {
    std::string out = key;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace vel
