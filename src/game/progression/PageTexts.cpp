// PageTexts: captions of the economy pages by key.
#include "game/progression/PageTexts.hpp"

namespace vd {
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
    auto it = Table().find(key);
    return it == Table().end() ? key : it->second;
}

void PageTexts::Clear() {
    Table().clear();
}

}  // namespace vd
