// MysteryReward: the mystery box's reward table.
#include "game/progression/MysteryReward.hpp"

#include "game/state/Modules.hpp"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace vel {

// Turns a mystery box roll into a reward kind and adds the reward to the matching saved count in
// Modules, where coins are rounded to hundreds first and boards, head starts and boosters stop at
// a cap.
MysteryKind MysteryReward::KindOfRoll(int roll) {
    if (roll < 40) return MysteryKind::coins;
    if (roll < 60) return MysteryKind::keys;
    if (roll < 75) return MysteryKind::hoverboards;
    if (roll < 90) return MysteryKind::headStarts;
    return MysteryKind::scoreBoosters;
}

int MysteryReward::CoinsGranted(int amount) {
    // The minimum applies before rounding, so 40 becomes 100. After it, 250 gives 2.5, which
    // rounds to 2 and pays 200, while 350 gives 3.5 and pays 400.
    amount = std::max(amount, 100);
    // nearbyint follows the rounding mode, which is to-nearest-even unless changed.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const int hundreds = static_cast<int>(std::nearbyint(double(amount) / 100.0));
    std::fesetround(saved);
    return hundreds * 100;
}

int MysteryReward::Grant(MysteryKind kind, int amount) {
    // The count is taken by reference, so the Modules field itself is changed and clamped before
    // the save. With a cap of 10, adding 3 to 9 stores 10.
    auto capped = [amount](int& count, int cap, void (*save)()) {
        count += amount;
        if (count > cap) count = cap;
        save();
        return count;
    };
    switch (kind) {
        case MysteryKind::coins:
            Modules::totalCoin += CoinsGranted(amount);
            Modules::SaveCoin();
            return Modules::totalCoin;
        case MysteryKind::keys:
            Modules::totalKey += amount;
            Modules::SaveKey();
            return Modules::totalKey;
        case MysteryKind::hoverboards:
            return capped(Modules::totalSkis, Modules::maxHoverboard, &Modules::SaveSkis);
        case MysteryKind::headStarts:
            return capped(Modules::totalHeadStart, Modules::maxHeadstart, &Modules::SaveHeadStart);
        case MysteryKind::scoreBoosters:
            return capped(Modules::totalScoreBooster, Modules::maxScorebooster,
                          &Modules::SaveScoreBooster);
    }
    // Reached only by a value outside the enum; nothing is added or saved.
    return 0;
}

}  // namespace vel
