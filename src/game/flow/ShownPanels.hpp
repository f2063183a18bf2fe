// Which page containers and dialogs are on screen (the dump's "shown" list).
#pragma once

#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace vd {

// Marks a page container or dialog; it counts as shown while its object is active.
class ShownPanel : public vel::Behaviour<ShownPanel> {
public:
    void Awake() override;
    void OnDestroy() override;
};

class ShownPanels {
public:
    // Names of the marked objects active in the scene, in the order they were made.
    [[nodiscard]] static std::vector<std::string> Names();
    // For each shown page or dialog, the texts on screen inside it, in drawing order
    // (the dump's "texts": which language the player sees).
    [[nodiscard]] static std::vector<std::pair<std::string, std::vector<std::string>>> Texts();
    static void Add(ShownPanel* panel);
    static void Remove(ShownPanel* panel);
};

}  // namespace vd
