// TextLang: key → font and text of the widget.
#include "game/localization/TextLang.hpp"

#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextCase.hpp"

#include <algorithm>

namespace vel {

// Keeps a text widget in step with the current language. Enabling applies the key's font and text,
// and Update compares one index per frame, applying again only after a change; ApplyAll does the
// same for a whole subtree, inactive objects included.
void TextLang::OnEnable() {
    Apply();
}

void TextLang::Update() {
    if (applied_ != Modules::indexLanguage) Apply();
}

void TextLang::Apply() {
    // Recorded before the early returns, so an unknown key warns once per apply instead of every
    // frame.
    applied_ = Modules::indexLanguage;
    auto* text = gameObject().GetComponent<vel::Text>();
    if (!text) return;
    const AllLanguages::Texts* texts = AllLanguages::Find(key);
    if (!texts || texts->empty()) {
        vel::log::Warn("Languages", "{}: no texts for key \"{}\"", gameObject().name(), key);
        return;
    }
    const FontName font = bodyFont ? AllLanguages::FontB() : AllLanguages::FontA();
    if (!font.empty()) text->font = font;
    std::string value = AllLanguages::Get(*texts);
    // Only the first "?" is replaced: "Win ?" with fill "1000" gives "Win 1000".
    if (const size_t at = value.find('?'); !fill.empty() && at != std::string::npos)
        value.replace(at, 1, fill);
    text->text = upper ? vel::ToUpperText(value) : value;
    // Translations run longer or shorter than English: shrink rather than spill over.
    text->bestFit = true;
    // Half the set size, but at least 8: 40 gives 20, 12 gives 8.
    text->minFontSize = std::max(8, text->fontSize / 2);
}

void TextLang::ApplyAll(vel::GameObject* root) {
    if (!root) return;
    std::vector<TextLang*> all;
    root->GetComponentsInChildren(all, /*includeInactive=*/true);
    for (TextLang* t : all) t->Apply();
}

}  // namespace vel
