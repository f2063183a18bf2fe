// DailyDialogs: the mission and challenge dialogs, their heads-up panels and the reward
// panel, loaded from their layout file into the play scene and handed to the main page
// and the game-wide state; and the small text and button helpers both dialogs share.
#pragma once

#include "game/localization/AllLanguages.hpp"
#include "platform/core/Component.hpp"
#include "platform/io/JsonFwd.hpp"

#include <glm/glm.hpp>

#include <string>

namespace vel {

class Image;
class Text;

class DailyDialogs : public vel::Behaviour<DailyDialogs> {
  public:
    std::string file = "ui/daily.json";
    int sortingOrder = 25;

    void Awake() override;

    // The current language's entry of `key` in `t`, with the language's caption font.
    static void SetLanguageText(vel::Text* t, const AllLanguages::Texts& key);
    // The apply/cancel button: menuApply in colorApply, or menuCancel in colorCancel.
    static void SetApplyCancel(vel::Text* label, vel::Image* image, bool cancel,
                               const glm::vec4& colorApply, const glm::vec4& colorCancel);
    // Whether the label reads the cancel text of any language.
    [[nodiscard]] static bool ReadsCancel(const vel::Text* label);
    static void Show(vel::GameObject* g, bool shown);
    // What the two dialogs and the heads-up panels show, for the dump.
    [[nodiscard]] static vel::Json Dump();
};

}  // namespace vel
