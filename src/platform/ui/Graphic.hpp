// Base of everything the UI draws: colour, raycast flag, mesh building and its hooks.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/Texture.hpp"
#include "platform/render/UiRenderer.hpp"
#include "platform/ui/RectTransform.hpp"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace vel {

// Triangles of one element, split by texture. Positions are in the element's rect
// space (UiPlacement::min..max) until the UI system maps them to the screen.
struct UiMesh {
    struct Part {
        const Texture* texture = nullptr;
        bool alphaTexture = false;
        std::vector<UiVertex> vertices;
    };
    std::vector<Part> parts;

    Part& PartFor(const Texture* texture, bool alphaTexture);
    // Two triangles; uv corners bottom-left and top-right.
    void AddQuad(Part& part, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                 glm::u8vec4 color);
    [[nodiscard]] size_t vertexCount() const;
};

[[nodiscard]] glm::u8vec4 ToColor32(const glm::vec4& c);

class Graphic : public Component {
  public:
    glm::vec4 color{1.0f};
    // Whether pointer events can land on this element.
    bool raycastTarget = true;
    // Called with the element's finished vertices (rect space) before they are drawn:
    // gradients, shadows, wobbles.
    std::function<void(std::vector<UiVertex>& vertices, const UiPlacement& rect)> vertexHook;

    // Builds the element's triangles. `pixelScale` is screen pixels per canvas unit
    // (text rasterizes at that size to stay sharp).
    virtual void Populate(UiMesh& mesh, const UiPlacement& rect, float pixelScale) = 0;

    // A colour multiplier set by controls (pressed and disabled tints).
    glm::vec4 tint{1.0f};
    void setAlpha(float a) { color.a = a; }
};

// A component that edits the vertices of the Graphic on the same object.
class MeshEffect : public Component {
  public:
    virtual void ModifyMesh(std::vector<UiVertex>& vertices, const UiPlacement& rect) = 0;
};

// A vertical (or horizontal) colour gradient multiplied over the element.
class TintGradient : public Behaviour<TintGradient, MeshEffect> {
  public:
    glm::vec4 top{1.0f}, bottom{1.0f};
    bool horizontal = false;  // then `bottom` is the left colour and `top` the right
    void ModifyMesh(std::vector<UiVertex>& vertices, const UiPlacement& rect) override;
};

}  // namespace vel
