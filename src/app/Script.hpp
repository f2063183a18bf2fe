// Headless scripts: one step per line, checked before the run starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel {

struct ScriptStep {
    enum class Kind {
        Wait,
        Frames,
        Until,
        Down,
        Move,
        Up,
        Tap,
        Swipe,
        DoubleTap,
        Key,
        Pad,
        Press,
        Dump,
        Screenshot
    };
    Kind kind;
    int line = 0;
    double number = 0;   // wait seconds, frames, until timeout
    float x = 0, y = 0;  // pointer steps
    std::string text;    // until expression, swipe direction, key or control name, file
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses a whole script; the first malformed line is returned as an error.
std::vector<ScriptStep> ParseScript(const std::string& text, std::optional<ScriptError>& error);

// `until` expressions over a dump line: `path OP value` joined by && or ||, where path
// is dotted ("modules.statusGame", "hero.lane", "shown.0"), OP one of == != < <= > >=,
// and value a number, "text", true, false or null. A bare path tests for truth.
// Returns false for an expression that cannot be parsed (with a message).
bool CheckExpression(const std::string& expr, std::string& message);

}  // namespace vel
