// PageTexts: the captions of the shop, characters and mystery-box pages by text key
// ("shopNotEnough", "heroSelected", ...), from the pages' layout files until the
// language table carries these keys.
#pragma once

#include <map>
#include <string>

namespace vel {

class PageTexts {
  public:
    PageTexts() = delete;
    // Adds (or replaces) the texts of one layout file.
    static void Add(const std::map<std::string, std::string>& texts);
    // The text of a key; the key itself when no layout gave one (a missing caption shows
    // up on screen instead of vanishing).
    [[nodiscard]] static std::string Get(const std::string& key);
    static void Clear();
};

}  // namespace vel
