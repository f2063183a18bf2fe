// IconImage: an image of the layout that shows one of the game's drawn icons by name
// ("coin", "key", "gift", ...), set on the image of the same object when it wakes.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class IconImage : public vel::Behaviour<IconImage> {
  public:
    std::string icon;

    void Awake() override;
};

// Scene-file reader: "icon" must name a drawn icon.
void RegisterIconImage();

}  // namespace vel
