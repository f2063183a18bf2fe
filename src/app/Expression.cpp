// A small parser for `until` conditions.
#include "app/Expression.hpp"

#include <cctype>
#include <cmath>

namespace vel {
namespace {

// Turns an `until` condition into groups of comparisons and tests them against a JSON state. Parse
// moves one Lexer from left to right through the text, and the helpers share and advance its
// position, so the order of their calls is the grammar. Evaluate then looks up each path in the
// state and compares what it finds. The Lexer only refers to the text, which must outlive it.
struct Lexer {
    const std::string& s;
    size_t i = 0;
    void Skip() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // Matches a bare prefix with no check for a word boundary, so callers must try longer tokens
    // before shorter ones. A miss consumes nothing but leading blanks.
    bool Eat(const char* tok) {
        Skip();
        size_t n = std::char_traits<char>::length(tok);
        if (s.compare(i, n, tok) == 0) {
            i += n;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        Skip();
        return i >= s.size();
    }
};

bool ParsePath(Lexer& lx, std::string& out) {
    lx.Skip();
    size_t start = lx.i;
    while (lx.i < lx.s.size()) {
        char c = lx.s[lx.i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            ++lx.i;
        } else {
            break;
        }
    }
    out = lx.s.substr(start, lx.i - start);
    return !out.empty() && out.front() != '.' && out.back() != '.';
}

bool ParseValue(Lexer& lx, vel::Json& out) {
    lx.Skip();
    if (lx.i >= lx.s.size()) return false;
    // A quoted string runs to the next quote; there are no escapes, so it cannot contain a quote
    // itself.
    if (lx.s[lx.i] == '"') {
        size_t end = lx.s.find('"', lx.i + 1);
        if (end == std::string::npos) return false;
        out = lx.s.substr(lx.i + 1, end - lx.i - 1);
        lx.i = end + 1;
        return true;
    }
    for (auto [word, value] :
         {std::pair{"true", vel::Json(true)}, std::pair{"false", vel::Json(false)},
          std::pair{"null", vel::Json(nullptr)}}) {
        if (lx.Eat(word)) {
            out = value;
            return true;
        }
    }
    const char* begin = lx.s.c_str() + lx.i;
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    // strtod leaves end at begin when it converts nothing, which is how a non-number is told from
    // a real 0.
    if (end == begin) return false;
    lx.i += static_cast<size_t>(end - begin);
    out = d;
    return true;
}

// Decides a path written without an operator: missing, null, false, 0 and empty strings, arrays or
// objects count as false.
bool Truthy(const vel::Json* v) {
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) return !v->get<std::string>().empty();
    return !v->empty();
}

bool CompareValues(const vel::Json* a, const std::string& op, const vel::Json& b) {
    // A missing path behaves like null: `x == null` and `x != 3` hold, while `x < 3` does not.
    if (!a) return op == "!=" ? !b.is_null() : (op == "==" && b.is_null());
    if (a->is_number() && b.is_number()) {
        double x = a->get<double>(), y = b.get<double>();
        // The tolerance absorbs rounding, so a state value of 0.1 + 0.2 equals a written 0.3.
        if (op == "==") return std::fabs(x - y) < 1e-6;
        if (op == "!=") return std::fabs(x - y) >= 1e-6;
        if (op == "<") return x < y;
        if (op == "<=") return x <= y;
        if (op == ">") return x > y;
        if (op == ">=") return x >= y;
        return false;
    }
    // Lets a flag be tested as `flag == 1`; the recursion ends at once because the left side is
    // now a number.
    if (a->is_boolean() && b.is_number()) {
        const vel::Json asNumber = a->get<bool>() ? 1 : 0;
        return CompareValues(&asNumber, op, b);
    }
    if (op == "==") return *a == b;
    if (op == "!=") return *a != b;
    if (a->is_string() && b.is_string()) {
        const auto& x = a->get_ref<const std::string&>();
        const auto& y = b.get_ref<const std::string&>();
        if (op == "<") return x < y;
        if (op == "<=") return x <= y;
        if (op == ">") return x > y;
        if (op == ">=") return x >= y;
    }
    return false;
}

}  // namespace

std::optional<Expression> Expression::Parse(const std::string& text, std::string& message) {
    Lexer lx{text};
    Expression e;
    // One group must exist before the loop, which appends to the last one. `a && b || c` becomes
    // {a, b}, {c}, so && binds tighter than ||.
    e.anyOf.emplace_back();
    for (;;) {
        Compare c;
        if (!ParsePath(lx, c.path)) {
            message = "expected a path such as modules.statusGame at \"" +
                      text.substr(std::min(lx.i, text.size())) + "\"";
            return std::nullopt;
        }
        // Two-character operators come first; otherwise `<=` would be taken as `<` and the value
        // would start at `=`. With no match, op stays empty and the path is tested for truth.
        for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
            if (lx.Eat(op)) {
                c.op = op;
                break;
            }
        }
        if (!c.op.empty() && !ParseValue(lx, c.value)) {
            message = "expected a number, \"text\", true, false or null after " + c.op;
            return std::nullopt;
        }
        e.anyOf.back().push_back(std::move(c));
        if (lx.AtEnd()) return e;
        if (lx.Eat("&&")) continue;
        if (lx.Eat("||")) {
            e.anyOf.emplace_back();
            continue;
        }
        message = "unexpected \"" + text.substr(lx.i) + "\"";
        return std::nullopt;
    }
}

// Walks the dotted path one part at a time, as an object key or an array index. The result points
// into state, so it is valid only while state lives unchanged; null means not found.
const vel::Json* Expression::Lookup(const vel::Json& state, const std::string& path) {
    const vel::Json* cur = &state;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (cur->is_object()) {
            auto it = cur->find(part);
            if (it == cur->end()) return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            char* end = nullptr;
            unsigned long idx = std::strtoul(part.c_str(), &end, 10);
            // The whole part must be a number within the array: for three elements `2` works, but
            // `3` and `2x` do not.
            if (part.empty() || *end || idx >= cur->size()) return nullptr;
            cur = &(*cur)[idx];
        } else {
            return nullptr;
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return cur;
}

// True as soon as one group has all its comparisons true. An empty group would count as true, but
// Parse never returns one.
bool Expression::Evaluate(const vel::Json& state) const {
    for (const auto& group : anyOf) {
        bool all = true;
        for (const auto& c : group) {
            const vel::Json* v = Lookup(state, c.path);
            bool ok = c.op.empty() ? Truthy(v) : CompareValues(v, c.op, c.value);
            if (!ok) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

}  // namespace vel
