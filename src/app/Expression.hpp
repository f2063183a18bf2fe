// Conditions of the script's `until` step, evaluated over a dump line.
#pragma once

#include "platform/io/Json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vel {

class Expression {
  public:
    struct Compare {
        std::string path;
        std::string op;  // empty: truth of the path
        vel::Json value;
    };
    // Clauses joined by && (inside a group) and || (between groups).
    std::vector<std::vector<Compare>> anyOf;

    static std::optional<Expression> Parse(const std::string& text, std::string& message);
    [[nodiscard]] bool Evaluate(const vel::Json& state) const;
    // The value at a dotted path, or null.
    static const vel::Json* Lookup(const vel::Json& state, const std::string& path);
};

}  // namespace vel
