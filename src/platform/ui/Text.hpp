// Text elements: font, size, colour, alignment, wrapping and colour markup.
#pragma once

#include "platform/ui/Graphic.hpp"
#include "platform/ui/TextLayout.hpp"

#include <string>

namespace vel {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Behaviour<Text, Graphic> {
  public:
    enum class Overflow { Wrap, Overflow };

    std::string text;
    std::string font = "DejaVu Sans";  // a Fontconfig name; the face is chosen per text
    bool bold = false;
    int fontSize = 24;  // canvas units
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Overflow horizontalOverflow = Overflow::Wrap;
    bool richText = true;
    // Best fit: a text that would overflow its rect (wider without wrapping, or taller)
    // is drawn smaller, down to minFontSize.
    bool bestFit = false;
    int minFontSize = 12;

    // The layout for the element's current rect, in canvas units (cached).
    [[nodiscard]] const TextLayoutResult& layout();
    // The block's size without wrapping (what the text would like).
    [[nodiscard]] glm::vec2 preferredSize();
    // Top-left corner of the laid-out block inside a rect, per the alignment.
    [[nodiscard]] glm::vec2 BlockOrigin(const UiPlacement& rect, float blockHeight) const;

    void Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) override;

  private:
    const TextLayoutResult& LayoutAt(glm::vec2 size, float pixelScale);
    TextSettings SettingsFor(float width, float pixelScale) const;

    struct Cache {
        std::string text;
        TextSettings settings;
        glm::vec2 box{0.0f};  // the rect the size was fitted to (best fit only)
        TextLayoutResult result;
        bool valid = false;
    };
    Cache cache_;
};

}  // namespace vel
