// URL-encoded form parsing (application/x-www-form-urlencoded bodies and query strings).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel::leaderboard {

// The decoded fields of one form, in the order they were sent.
class Form {
  public:
    // Returns the field's value, or nullopt when the form has no such field.
    [[nodiscard]] std::optional<std::string_view> Get(std::string_view key) const;
    [[nodiscard]] bool has(std::string_view key) const { return Get(key).has_value(); }
    [[nodiscard]] std::size_t size() const { return fields_.size(); }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& fields() const {
        return fields_;
    }

  private:
    friend class FormParser;
    std::vector<std::pair<std::string, std::string>> fields_;
};

struct FormResult {
    std::optional<Form> form;  // set on success
    std::string error;         // why the input was refused, when form is empty
};

// Strict parser: a broken percent escape, a repeated key or too many fields refuse the
// whole form, so one request can never be read two ways.
class FormParser {
  public:
    static constexpr std::size_t kDefaultMaxFields = 64;

    explicit FormParser(std::size_t maxFields = kDefaultMaxFields) : maxFields_(maxFields) {}

    [[nodiscard]] FormResult Parse(std::string_view input) const;

    // Decodes one component ('+' is a space, %XX a byte). Returns nullopt on a bad escape.
    [[nodiscard]] static std::optional<std::string> DecodeComponent(std::string_view text);

  private:
    std::size_t maxFields_;
};

}  // namespace vel::leaderboard
