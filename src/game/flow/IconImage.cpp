// IconImage: the named icon onto the object's image.
#include "game/flow/IconImage.hpp"

#include "game/state/GameIcons.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/ui/Image.hpp"

namespace vel {

void IconImage::Awake() {
    auto* image = gameObject().GetComponent<vel::Image>();
    if (!image) return;
    image->sprite = GameIcons::Get(icon);
    // Keeps the icon's proportions when the rect has another shape.
    image->preserveAspect = true;
}

void RegisterIconImage() {
    vel::ComponentTypes::Register<IconImage>(
        "IconImage", [](IconImage& c, const vel::FieldReader& r) {
            c.icon = r.String("icon");
            // An unknown name fails while the scene is read, so Awake can set the sprite without
            // checking it.
            if (!GameIcons::Get(c.icon)) r.Fail("icon", "no icon named \"" + c.icon + "\"");
        });
}

}  // namespace vel
