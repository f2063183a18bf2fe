// ShopPagePlacement: the page the shop's back button returns to.
#pragma once

namespace vel {

enum class ShopPagePlacement : int {
    Menu = 0,
    Upgrade = 1,
    Results = 2,
};

}  // namespace vel
