// TextLang: gives a text widget the text of one language-table key and its language's
// font, and follows language changes at once while it is on screen.
#pragma once

#include "platform/core/Component.hpp"

#include <string>

namespace vel {

class GameObject;

class TextLang : public vel::Behaviour<TextLang> {
  public:
    std::string key;        // a key of AllLanguages ("menuTapToPlay")
    bool bodyFont = false;  // the language's second font (longer body texts)
    bool upper = false;     // shown in capitals
    std::string fill;       // put in place of the text's "?" (an amount: "1000")

    void OnEnable() override;
    void Update() override;
    // Sets font, then text, of the widget on this object.
    void Apply();
    // Re-applies every TextLang under `root`, shown or not.
    static void ApplyAll(vel::GameObject* root);

  private:
    int applied_ = -1;  // the language index last applied
};

}  // namespace vel
