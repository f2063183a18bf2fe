// Which page containers and dialogs are on screen (the dump's "shown" list).
#pragma once

#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

#include <string>
#include <vector>

namespace vel {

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
    // The dump's "texts": for each shown panel, the non-empty texts of its active
    // descendants, in tree order (what the player reads on it).
    [[nodiscard]] static vel::Json Texts();
    static void Add(ShownPanel* panel);
    static void Remove(ShownPanel* panel);
};

}  // namespace vel
