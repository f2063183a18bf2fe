// ItemStock: item codes to stock fields.
#include "game/progression/ItemStock.hpp"

#include "game/state/Modules.hpp"

namespace vel {

// The pointers lead to the live fields in Modules, so a write through count changes the stock
// itself. Code 3 and unknown codes give null pointers; test count before using it or save.
ItemStock ItemStock::Of(int codeItem) {
    switch (codeItem) {
        case 2:
            return {&Modules::totalSkis, Modules::maxHoverboard, &Modules::SaveSkis};
        case 4:
            return {&Modules::totalHeadStart, Modules::maxHeadstart, &Modules::SaveHeadStart};
        case 5:
            return {&Modules::totalScoreBooster, Modules::maxScorebooster,
                    &Modules::SaveScoreBooster};
        default:
            return {};
    }
}

}  // namespace vel
