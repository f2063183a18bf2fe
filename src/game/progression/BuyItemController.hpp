// BuyItemController: the "Total:" line of one shop item row.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class Text;

class BuyItemController : public vel::Behaviour<BuyItemController> {
  public:
    int codeItem = 0;
    vel::Text* textTotal = nullptr;

    BuyItemController();
    BuyItemController(const BuyItemController& other);
    void Start() override;
    void RemapReferences(const vel::CloneMap& map) override;
    void LoadDataNow();

    // "Total: n" for stock items, the mystery box's own note for code 3, empty else.
    [[nodiscard]] static std::string TotalLine(int codeItem);
};

}  // namespace vel
