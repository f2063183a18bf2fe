// AllLanguages: the eleven-language text table, the language list and the per-language
// flags and fonts; texts are picked by Modules::indexLanguage.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/SharedList.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vd {

class AllLanguages {
  public:
    using Texts = std::vector<std::string>;  // one entry per language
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
    static inline Texts menuWaitMoment;
    static inline Texts topNoName;
    static inline Texts topLoading;
    // The daily mission and challenge dialogs and their menu buttons.
    static inline Texts menuApply, menuCancel;
    static inline Texts menuMissions, menuTitleMissions, menuNoteMissions, menuNoMissions;
    static inline Texts menuChallenge, menuTitleChallenge, menuNoteChallenge, menuNoChallenge;
    // Ads, reminders and sharing.
    static inline Texts menuGetKeys;
    static inline Texts menuNoteKeys;
    static inline Texts menuGetHoverboard;
    static inline Texts menuNoteHoverboard;
    static inline Texts menuClickView;
    static inline Texts menuPleaseWait;
    static inline Texts menuShare;
    static inline Texts menuNoteShare;
    static inline Texts menuButtonShare;
    static inline Texts menuInforStart;
    static inline Texts menuInforEnd;
    static inline Texts menuInforDetail;
    static inline Texts notifiContent;
    static inline Texts menuFreeCoins;
    static inline Texts menuNoteFreeCoins;
    static inline Texts menuWatchVideo;
    static inline Texts adAdvert;

    // data/localization/languages.json of the content folder.
    [[nodiscard]] static std::filesystem::path DefaultFile();
    // Reads the table. On any error (named with the file and the path inside it) the
    // table keeps what it held and false is returned.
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
    // The current language's fonts; empty until the resource holder handed them over.
    [[nodiscard]] static FontName FontA();
    [[nodiscard]] static FontName FontB();
};

}  // namespace vd
