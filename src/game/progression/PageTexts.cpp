// PageTexts: captions of the economy pages by key.
#include "game/progression/PageTexts.hpp"

#include "game/localization/AllLanguages.hpp"

namespace vel {
namespace {
std::map<std::string, std::string>& Table() {
    static std::map<std::string, std::string> table;
    return table;
}
}  // namespace

void PageTexts::Add(const std::map<std::string, std::string>& texts) {
    for (const auto& [key, text] : texts) Table()[key] = text;
}

std::string PageTexts::Get(const std::string& key) {
    // The language table speaks the player's language; a page's own caption is the
    // fallback for a key the table does not hold.
    if (const AllLanguages::Texts* texts = AllLanguages::Find(key))
        return AllLanguages::Get(*texts);
    auto it = Table().find(key);
    return it == Table().end() ? key : it->second;
}

void PageTexts::Clear() {
    Table().clear();
}

}  // namespace vel
