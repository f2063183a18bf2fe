// ShopPagePlacement: the page the shop's back button returns to.
#pragma once

namespace vd {

enum class ShopPagePlacement : int {
    Menu = 0,
    Upgrade = 1,
    Results = 2,
};

}  // namespace vd
