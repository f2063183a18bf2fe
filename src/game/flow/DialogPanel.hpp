// DialogPanel: opening and closing a page or dialog with its "TriOpen" / "TriClose"
// animation, and the small widget helpers the run's pages share.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class GameObject;
class Text;

class DialogPanel : public vel::Behaviour<DialogPanel> {
  public:
    // Real seconds the closing animation plays before the object goes inactive; real
    // time, so dialogs close while the game is paused.
    float timeClose = 0.3f;

    void Update() override;
    void OnEnable() override;

    // Shows the object and fires "TriOpen".
    static void Open(vel::GameObject* g);
    // Fires "TriClose"; the object goes inactive once the animation has played (at once
    // when it has no animator).
    static void Close(vel::GameObject* g);
    // Whether the object is on screen and not on its way out.
    [[nodiscard]] static bool IsOpen(const vel::GameObject* g);

    static void Show(vel::GameObject* g, bool shown);
    static void SetText(vel::Text* t, const std::string& value);
    // The caption font of the current language.
    static void UseFontA(vel::Text* t);
    static void ButtonSound();

  private:
    float closing_ = -1.0f;  // real seconds left of the closing animation; < 0 when open
};

}  // namespace vel
