// Text entry: focus by press, typing through SDL text input, a blinking caret.
#pragma once

#include "platform/ui/Graphic.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

#include <string>

namespace vel {

class Text;

// Draws only its caret; the background is an Image on the same object and the typed
// text shows in `textComponent`.
class InputField : public Behaviour<InputField, Graphic>, public PointerHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;  // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit (in characters, not bytes)
    bool interactable = true;
    glm::vec4 caretColor{0.1f, 0.1f, 0.1f, 1.0f};
    UiEvent<const std::string&> onValueChanged, onEndEdit;

    [[nodiscard]] const std::string& text() const { return text_; }
    // Replaces the text (filtered and cut to the limit); handlers run when it changes.
    void setText(const std::string& text, bool notify = true);
    [[nodiscard]] int caretPosition() const { return caret_; }
    [[nodiscard]] bool isFocused() const;
    void Focus();
    void Unfocus();
    [[nodiscard]] static InputField* focused();

    [[nodiscard]] bool WantsPress() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDeselect() override { Unfocus(); }
    void Update() override;
    void OnDisable() override { Unfocus(); }
    void OnDestroy() override;
    void Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    [[nodiscard]] bool Accepts(char32_t c, const std::u32string& current, int at) const;
    void Insert(const std::string& utf8);
    void Refresh();
    std::string text_;
    int caret_ = 0;  // in characters
    float blinkStart_ = 0;
};

}  // namespace vel
