// StateHooks: what the game-wide state asks of the folders above it (the language table
// and the run's scene), filled in by Game.cpp before the game starts.
#pragma once

#include "game/state/AssetTypes.hpp"
#include "game/state/SharedList.hpp"

#include <string>

namespace vel {

// Plain function pointers, null until the game wires them: an unset hook is skipped and
// the state's own part of the operation still happens. They are not scene state, so
// Modules::ResetToDefaults leaves them alone.
struct StateHooks {
    StateHooks() = delete;

    // ---- the language table ----
    // Reads the table unless it is already loaded.
    static inline void (*loadLanguages)() = nullptr;
    // Table index of a two-letter code ("EN", "RU", ...), or -1.
    static inline int (*languageIndex)(const std::string& code) = nullptr;
    // Whether the language at a table index can be chosen.
    static inline bool (*languageSupported)(int index) = nullptr;
    // The two-letter code of a table index ("EN" outside the table).
    static inline std::string (*languageCode)(int index) = nullptr;
    // The device's system language as the code the table and the boards use.
    static inline std::string (*deviceLanguageCode)() = nullptr;
    // The text of a key of the table (by its name) in the current language.
    static inline std::string (*text)(const std::string& key) = nullptr;
    // The current language's caption font; empty before the resource holder's fonts.
    static inline FontName (*captionFont)() = nullptr;
    // The resource holder hands the flags and the two font lists to the table.
    static inline void (*shareLanguageResources)(const SharedList<SpritePtr>& flags,
                                                 const SharedList<FontName>& captionFonts,
                                                 const SharedList<FontName>& bodyFonts) = nullptr;

    // ---- the run's scene ----
    // The scene part of Modules::ResetGame: panels, the guide, the booster buttons and
    // the track's high items back to the menu.
    static inline void (*resetRunScene)() = nullptr;
    // Locks (true) or unlocks the head-start booster buttons.
    static inline void (*lockHeadStart)(bool locked) = nullptr;
    // A continue after a crash, hero and chaser included (calls Modules::RebornGame).
    static inline void (*rebornInstance)() = nullptr;
    // The bonus-road banner.
    static inline void (*showBonusRoadBanner)() = nullptr;
    // The race result banner; `paid` when it names a milestone and its coins.
    static inline void (*showWinLoseBanner)(int typeMessage, const std::string& textTitle,
                                            int valueBonus, bool paid) = nullptr;
    // The menu rebuilds its booster buttons (after boosters were paid out).
    static inline void (*recreateBuyButtons)() = nullptr;
};

}  // namespace vel
