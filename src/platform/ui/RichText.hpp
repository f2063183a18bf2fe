// The text markup the game's strings use: <color=name> … </color>, nestable.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

using Color32 = glm::u8vec4;

struct RichText {
    std::u32string text;  // the visible characters, markup removed
    // Per character of `text`: index into `colors`, or -1 for the widget's own colour.
    std::vector<int> colorOf;
    std::vector<Color32> colors;

    // Parses the markup. Tags that are not colour tags, unknown colour names and a
    // stray "</color>" stay in the text as written, so a typo shows instead of vanishing.
    static RichText Parse(std::string_view utf8, bool markup = true);
    // "green", "orange", "lime", "red", "yellow", "white", … or "#RRGGBB" / "#RRGGBBAA".
    static std::optional<Color32> NamedColor(std::string_view name);
};

}  // namespace vel
