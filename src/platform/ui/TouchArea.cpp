// Touch areas fill their parent unless laid out otherwise.
#include "platform/ui/TouchArea.hpp"

#include "platform/core/GameObject.hpp"

namespace vel {

void TouchArea::Awake() {
    if (!gameObject().GetComponent<RectTransform>()) {
        gameObject().AddComponent<RectTransform>()->Stretch();
    }
}

}  // namespace vel
