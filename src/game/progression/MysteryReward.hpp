// MysteryReward: what one mystery box grants — the kind from a roll of 0..99 and the
// amount as the box page credits it.
#pragma once

namespace vel {

enum class MysteryKind { coins = 0, keys = 1, hoverboards = 2, headStarts = 3, scoreBoosters = 4 };

struct MysteryReward {
    // 0–39 coins, 40–59 keys, 60–74 hoverboards, 75–89 head starts, 90–99 boosters.
    [[nodiscard]] static MysteryKind KindOfRoll(int roll);
    // Coins come in whole hundreds, at least 100; a half hundred goes to the even one.
    [[nodiscard]] static int CoinsGranted(int amount);
    // Adds the amount to the kind's count (capped where the count has a cap), saves it,
    // and returns the count after.
    static int Grant(MysteryKind kind, int amount);
};

}  // namespace vel
