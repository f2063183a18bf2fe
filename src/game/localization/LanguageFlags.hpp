// LanguageFlags: the picker's and the settings row's flags, drawn by the game from simple
// shapes (bands, a corner field, a disc, a bar, a star) described in data.
#pragma once

#include "game/state/AssetTypes.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class LanguageFlags {
  public:
    // One sprite per flag of the file, in file order. On a bad file the error (file and
    // path) is put in `error` and the list is empty.
    [[nodiscard]] static std::vector<SpritePtr> Draw(const std::filesystem::path& file,
                                                     std::string& error);
};

}  // namespace vel
