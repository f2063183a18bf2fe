// FlowHooks: what the menu asks of the day's mission and word, whose controllers sit
// above it; filled in by Game.cpp before the game starts.
#pragma once

namespace vel {

// Plain function pointers, null until the game wires them; an unset hook is skipped.
struct FlowHooks {
    FlowHooks() = delete;

    // The mission's controller, then the word's, start their offer message again
    // (re-reading the texts' language first when asked).
    static inline void (*dailyStartShowMessage)(bool updateLanguages) = nullptr;
    // The mission dialog, then the word dialog, re-read their texts in the player's
    // language before they open.
    static inline void (*missionsUpdateLanguage)() = nullptr;
    static inline void (*challengeUpdateLanguage)() = nullptr;
};

}  // namespace vel
