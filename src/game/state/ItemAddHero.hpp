// ItemAddHero: how a power-up model (board, shoes, magnet, jetpack, cable) sits on each
// character — which bone carries it and with which local pose.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"  // glm vectors

#include <string>
#include <vector>

namespace vel {

struct SetupItemBody {
    std::string codeBody;     // character code ("001", ...)
    std::string nameBoneAdd;  // bone of that character the model is parented to
    glm::vec3 localPoint{0.0f};
    glm::vec3 localAngle{0.0f};  // Euler degrees
    glm::vec3 localScale{1.0f};  // multiplies the model's own scale
};

class ItemAddHero : public vel::Behaviour<ItemAddHero> {
  public:
    std::vector<SetupItemBody> setupItem;

    // The record for a character, or null when the model has none for it.
    [[nodiscard]] const SetupItemBody* Find(const std::string& codeBody) const {
        for (const auto& s : setupItem) {
            if (s.codeBody == codeBody) return &s;
        }
        return nullptr;
    }
};

}  // namespace vel
