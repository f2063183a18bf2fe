// AllLanguages: the eleven-language text table, the language list and the per-language
// flags and fonts; texts are picked by Modules::indexLanguage.
#pragma once

#include "game/localization/TextKeys.hpp"
#include "game/state/AssetTypes.hpp"
#include "game/state/SharedList.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class AllLanguages {
  public:
    using Texts = std::vector<std::string>;  // one entry per language
    static constexpr int kLanguageCount = 11;
    AllLanguages() = delete;

    // Languages, in table order.
    static inline Texts listLanguage;   // display names, each in its own language
    static inline Texts listLangShort;  // two-letter codes ("EN", "RU", ...)
    static inline std::vector<bool> listSupport;
    // Filled by the resource holder at start-up; empty until then.
    static inline SharedList<SpritePtr> listIconLang = MakeSharedList<SpritePtr>();
    static inline SharedList<FontName> listFontLangA = MakeSharedList<FontName>();  // captions
    static inline SharedList<FontName> listFontLangB = MakeSharedList<FontName>();  // body texts
    // The game's title, from the operator settings.
    static inline std::string gameName;

    // Text keys.
#define VELMORA_DECLARE_KEY(name) static inline Texts name;
    VELMORA_TEXT_KEYS(VELMORA_DECLARE_KEY)
#undef VELMORA_DECLARE_KEY
#define VELMORA_DECLARE_ITEM_KEY(name) static inline std::vector<Texts> name;
    VELMORA_ITEM_KEYS(VELMORA_DECLARE_ITEM_KEY)
#undef VELMORA_DECLARE_ITEM_KEY

    // data/localization/languages.json of the content folder.
    [[nodiscard]] static std::filesystem::path DefaultFile();
    // Reads the language list and every text file it names. On any error (named with
    // the file and the path inside it) the table keeps what it held and false is
    // returned.
    static bool Load(const std::filesystem::path& file = DefaultFile());
    [[nodiscard]] static bool loaded();
    // Back to the empty table of process start (tests).
    static void Reset();

    // Index of a short code in listLangShort, or -1.
    [[nodiscard]] static int IndexOfCode(const std::string& code);
    [[nodiscard]] static bool IsSupported(int index);
    // The short code of a language; "EN" when the index is outside the table.
    [[nodiscard]] static std::string CodeOf(int index);
    // The key's text in the current language (English when the key lacks it).
    [[nodiscard]] static const std::string& Get(const Texts& key);
    // The text of item `item` of a per-item key; empty when the item is not in the table.
    [[nodiscard]] static const std::string& Get(const std::vector<Texts>& key, int item);
    // A one-text-per-language key by its name, or null.
    [[nodiscard]] static const Texts* Find(const std::string& name);
    // Names of every key, in table order (per-item keys last).
    [[nodiscard]] static std::vector<std::string> KeyNames();
    // Every text of one language, with the name of its key (per-item keys as
    // "name/item"); for checks of the table.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> TextsOf(int language);
    // The current language's fonts; empty until the resource holder handed them over.
    [[nodiscard]] static FontName FontA();
    [[nodiscard]] static FontName FontB();
    // Fonts of a given language (the picker draws each name in its own font).
    [[nodiscard]] static FontName FontA(int language);
    [[nodiscard]] static FontName FontB(int language);
    // Flag of a language, or null before the resource holder drew them.
    [[nodiscard]] static SpritePtr Flag(int language);
    // Whether the current language reads right to left.
    [[nodiscard]] static bool RightToLeft();
};

}  // namespace vel
