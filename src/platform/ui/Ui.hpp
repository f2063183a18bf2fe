// UI queries for the game and the script runner: hit tests and press-by-name.
#pragma once

#include <glm/glm.hpp>

#include <string>

namespace vel {

class GameObject;
class Selectable;

class Ui {
  public:
    // The top-most raycast target under a screen point (pixels, origin bottom left),
    // or null. Inactive objects, disabled graphics, non-raycast graphics, elements
    // outside their list's clip and groups that block no raycasts are skipped.
    [[nodiscard]] static GameObject* Raycast(glm::vec2 screenPoint);

    // The first active, enabled control whose object name is `name`, or whose path of
    // names from the root ends with `name` ("Menu/ButtonPlay"); kept objects are
    // searched before the active scene, each depth-first.
    [[nodiscard]] static Selectable* FindControl(const std::string& name);
    // Presses that control as a player would (a click for a button). False, with a log
    // line, when there is none or it is not interactable.
    static bool PressByName(const std::string& name);
};

}  // namespace vel
