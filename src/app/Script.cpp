// Script parsing and checking.
#include "app/Script.hpp"

#include "app/Expression.hpp"

#include <cmath>
#include <sstream>

namespace vel {
namespace {

// The carriage return is in the set so that scripts with Windows line ends parse the same. A
// string of blanks alone gives an empty one.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The whole string has to be a number: for "1.5s" strtod stops at the "s", end does not point at
// the terminator, and the result is false. The finite check is needed because strtod also accepts
// "inf" and "nan" and turns "1e999" into infinity. out may be overwritten even when the result is
// false.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

// Each line is stripped of its comment, split into words and turned into one step. The result is
// all or nothing: the first bad line sets error and returns an empty list. A script of blank lines
// also returns an empty list, so callers must look at error, and must pass it in empty because
// success does not clear it.
std::vector<ScriptStep> ParseScript(const std::string& text, std::optional<ScriptError>& error) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so the error carries the line being read at the time of the
    // call.
    auto fail = [&](const std::string& msg) {
        error = ScriptError{lineNo, msg};
        return std::vector<ScriptStep>{};
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        // '#' starts a comment, except inside a quoted text of an until expression.
        bool quoted = false;
        // Each quote flips the state, so the # in until name == "a#b" stays. With an unclosed
        // quote the rest of the line is kept whole.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == '#' && !quoted) {
                line = line.substr(0, i);
                break;
            }
        }
        line = Trim(line);
        if (line.empty()) continue;
        std::istringstream ls(line);
        std::string cmd;
        ls >> cmd;
        std::vector<std::string> args;
        for (std::string a; ls >> a;) args.push_back(a);
        // The kind starts as Wait, which is why the wait branch below sets none; every other
        // branch has to set its own.
        ScriptStep st{ScriptStep::Kind::Wait, lineNo, 0, 0, 0, {}};
        if (cmd == "wait") {
            if (args.size() != 1 || !ParseNumber(args[0], st.number) || st.number < 0) {
                return fail("expected: wait SECONDS");
            }
        } else if (cmd == "frames") {
            // The floor comparison refuses 2.5 but lets 3.0 and 1e2 through, as both are whole.
            if (args.size() != 1 || !ParseNumber(args[0], st.number) || st.number < 0 ||
                st.number != std::floor(st.number)) {
                return fail("expected: frames N (a whole number)");
            }
            st.kind = ScriptStep::Kind::Frames;
        } else if (cmd == "until") {
            st.kind = ScriptStep::Kind::Until;
            // Cuts off the five letters of "until". The expression comes from the line and not
            // from args, since splitting into words would lose the exact spacing inside a quoted
            // text.
            std::string rest = Trim(line.substr(5));
            if (rest.empty()) return fail("expected: until EXPR [TIMEOUT]");
            // Ten seconds unless a timeout is found at the end of the line further down.
            st.number = 10.0;
            st.text = rest;
        } else if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "tap") {
            double x = 0, y = 0;
            if (args.size() != 2 || !ParseNumber(args[0], x) || !ParseNumber(args[1], y)) {
                return fail("expected: " + cmd + " X Y (screen pixels)");
            }
            st.kind = cmd == "down"   ? ScriptStep::Kind::Down
                      : cmd == "move" ? ScriptStep::Kind::Move
                      : cmd == "up"   ? ScriptStep::Kind::Up
                                      : ScriptStep::Kind::Tap;
            st.x = static_cast<float>(x);
            st.y = static_cast<float>(y);
        } else if (cmd == "swipe") {
            if (args.size() != 1 ||
                (args[0] != "left" && args[0] != "right" && args[0] != "up" && args[0] != "down")) {
                return fail("expected: swipe left|right|up|down");
            }
            st.kind = ScriptStep::Kind::Swipe;
            st.text = args[0];
        } else if (cmd == "doubletap") {
            if (!args.empty()) return fail("expected: doubletap");
            st.kind = ScriptStep::Kind::DoubleTap;
        } else if (cmd == "key") {
            if (args.size() != 1) return fail("expected: key NAME");
            st.kind = ScriptStep::Kind::Key;
            st.text = args[0];
        } else if (cmd == "pad") {
            static const char* kButtons[] = {"a",  "b",    "x",    "y",    "start",
                                             "up", "down", "left", "right"};
            bool known = false;
            // The size is tested before args[0] is read, so a pad step without a word fails
            // instead of reading past the end.
            for (const char* b : kButtons) known = known || (args.size() == 1 && args[0] == b);
            if (!known) return fail("expected: pad a|b|x|y|start|up|down|left|right");
            st.kind = ScriptStep::Kind::Pad;
            st.text = args[0];
        } else if (cmd == "press") {
            if (args.size() != 1) return fail("expected: press NAME");
            st.kind = ScriptStep::Kind::Press;
            st.text = args[0];
        } else if (cmd == "dump") {
            if (args.size() > 1) return fail("expected: dump [FILE]");
            st.kind = ScriptStep::Kind::Dump;
            if (!args.empty()) st.text = args[0];
        } else if (cmd == "screenshot") {
            if (args.size() != 1) return fail("expected: screenshot FILE");
            st.kind = ScriptStep::Kind::Screenshot;
            st.text = args[0];
        } else {
            return fail("unknown step \"" + cmd +
                        "\" (expected wait, frames, until, down, move, up, tap, swipe, doubletap, "
                        "key, pad, press, dump or screenshot)");
        }
        if (st.kind == ScriptStep::Kind::Until) {
            // "until EXPR TIMEOUT": the last word is the timeout when the expression
            // without it still parses.
            std::string expr = st.text;
            size_t sp = expr.find_last_of(" \t");
            double timeout = 0;
            std::string msg;
            // In "hero.lane == 1 5" the last word is a number and "hero.lane == 1" parses alone,
            // so 5 is the timeout. In "hero.lane == 1" the rest would be "hero.lane ==", which
            // lacks its value, so the 1 stays in the expression and the default timeout holds.
            if (sp != std::string::npos && ParseNumber(expr.substr(sp + 1), timeout) &&
                Expression::Parse(Trim(expr.substr(0, sp)), msg)) {
                st.text = Trim(expr.substr(0, sp));
                st.number = timeout;
                if (timeout <= 0) return fail("until: the timeout must be above 0 seconds");
            }
            // Checks the final text, with or without a timeout taken off. The parsed form is
            // dropped, as the step carries only the text. msg may still hold the message of the
            // trial parse above, which this call replaces when it fails.
            if (!Expression::Parse(st.text, msg)) return fail("until: " + msg);
        }
        steps.push_back(std::move(st));
    }
    return steps;
}

// Uses the same parser as the until step, so both accept the same expressions.
bool CheckExpression(const std::string& expr, std::string& message) {
    return Expression::Parse(expr, message).has_value();
}

}  // namespace vel
