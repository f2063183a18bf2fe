// URL-encoded form parsing.
#include "server/leaderboard/FormParser.hpp"

namespace vel::leaderboard {

namespace {

// Returns 0 to 15, or -1 for a character that is no hex digit, which DecodeComponent turns into a
// refusal.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// A linear scan; Parse refuses repeated keys, so the first match is the only one. The returned
// view points into fields_ and must not outlive the form.
std::optional<std::string_view> Form::Get(std::string_view key) const {
    for (const auto& [k, v] : fields_) {
        if (k == key) {
            return std::string_view(v);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FormParser::DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must exist before they are read: "%41" has size 3 and passes at i = 0,
            // "%4" has size 2 and is refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

FormResult FormParser::Parse(std::string_view input) const {
    FormResult result;
    Form form;
    std::size_t pos = 0;
    // After the last pair pos becomes size + 1, which ends the loop. Empty input runs through once
    // with an empty pair and succeeds with a form of no fields.
    while (pos <= input.size()) {
        std::size_t end = input.find('&', pos);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        const std::string_view pair = input.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty()) {
            continue;  // "a=1&&b=2" and a trailing "&" are harmless
        }
        // Only the first '=' separates, so "a=b=c" has the value "b=c". Without any '=' the whole
        // pair is the key and the value is empty.
        const std::size_t eq = pair.find('=');
        const std::string_view rawKey = pair.substr(0, eq);
        const std::string_view rawValue =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        // Decoding has to follow the splitting, so that an escaped '&' or '=' stays data:
        // "a=1%262" is one field with the value "1&2".
        auto key = DecodeComponent(rawKey);
        auto value = DecodeComponent(rawValue);
        if (!key || !value) {
            result.error = "bad percent escape";
            return result;
        }
        if (key->empty()) {
            result.error = "empty field name";
            return result;
        }
        // Compares decoded names, so "a=1&%61=2" counts as a repeat.
        if (form.has(*key)) {
            result.error = "repeated field " + *key;
            return result;
        }
        // Checked before the append: exactly maxFields_ fields are accepted and the next one
        // refuses the form.
        if (form.fields_.size() >= maxFields_) {
            result.error = "too many fields";
            return result;
        }
        form.fields_.emplace_back(std::move(*key), std::move(*value));
    }
    // The form is handed over only here, so an early return with an error never exposes the fields
    // read so far.
    result.form = std::move(form);
    return result;
}

}  // namespace vel::leaderboard
