// ItemStock: the shop's item codes and the stock each one fills.
#pragma once

namespace vel {

struct ItemStock {
    int* count = nullptr;  // null: the item is no stock (the mystery box), or unknown
    int cap = 0;
    void (*save)() = nullptr;

    // 2 hoverboard, 3 mystery box, 4 head start, 5 score booster.
    [[nodiscard]] static ItemStock Of(int codeItem);
    static constexpr int kMysteryBox = 3;
};

}  // namespace vel
