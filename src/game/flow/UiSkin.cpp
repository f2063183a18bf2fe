// UiSkin: which look each plain image of the pages takes, decided once before it is drawn.
#include "game/flow/UiSkin.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/IconImage.hpp"
#include "game/state/SkinSprites.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Sprite.hpp"

#include <algorithm>
#include <cmath>

namespace vel::UiSkin {

namespace {

bool IsDialog(const vel::GameObject* g) {
    return g && g->GetComponent<DialogPanel>() != nullptr;
}

bool InDialog(const vel::GameObject* g) {
    for (; g; g = g->parent())
        if (IsDialog(g)) return true;
    return false;
}

bool Stretched(const vel::GameObject& g) {
    const auto* rt = g.GetComponent<vel::RectTransform>();
    return rt && rt->anchorMin == glm::vec2(0.0f) && rt->anchorMax == glm::vec2(1.0f);
}

// At least the whole canvas (the pages are laid out on 480 x 800).
bool PageSized(glm::vec2 size) {
    return size.x >= 460.0f && size.y >= 700.0f;
}

// The dim veil drawn behind a dialog box that has no backdrop of its own: one big quad
// from the skin's white patch, put before the box's own triangles.
void AddVeil(std::vector<vel::UiVertex>& vertices, const vel::UiPlacement&) {
    const SpritePtr white = SkinSprites::White();
    const glm::vec2 uv = (white->uvMin() + white->uvMax()) * 0.5f;
    const glm::u8vec4 c = vel::ToColor32(kBackdrop);
    const float far = 20000.0f;
    const vel::UiVertex q[6] = {{{-far, -far}, uv, c}, {{far, -far}, uv, c}, {{far, far}, uv, c},
                                {{-far, -far}, uv, c}, {{far, far}, uv, c},  {{-far, far}, uv, c}};
    vertices.insert(vertices.begin(), std::begin(q), std::end(q));
}

}  // namespace

std::string Classify(const vel::Image& image, glm::vec2 size) {
    const vel::GameObject& g = image.gameObject();
    if (!image.skin.empty()) return image.skin == "none" ? std::string() : image.skin;
    if (image.sprite || image.preserveAspect || g.GetComponent<IconImage>()) return {};
    if (image.type != vel::Image::Type::Simple) return "plain";
    const float alpha = image.color.a;
    if (alpha < 0.03f) return {};  // an invisible area that only catches taps
    const bool stretched = Stretched(g);
    const auto* control = g.GetComponent<vel::Selectable>();
    if (stretched && (IsDialog(&g) || (control && InDialog(&g) && alpha < 0.7f))) return "backdrop";
    // As big as the screen: a see-through one in a dialog is its backdrop, the rest are
    // page backgrounds that stay flat.
    if (PageSized(size)) return InDialog(&g) && alpha < 1.0f && !control ? "backdrop" : "plain";
    if (control && (!control->targetGraphic || control->targetGraphic == &image)) return "button";
    const float aspect = size.x / std::max(size.y, 1e-3f);
    const bool square = aspect > 0.8f && aspect < 1.25f;
    if (size.x >= 36.0f && size.y >= 36.0f) return "panel";
    // A small square (a count pip, a dot) is round; a small box (a count badge) is a little
    // rounded panel, its corners shrunk to fit.
    if (size.x >= 8.0f && size.y >= 8.0f && square) return "disc";
    if (size.x >= 20.0f && size.y >= 20.0f) return "panel";
    return "plain";
}

void Apply(vel::Image& image, glm::vec2 size) {
    const std::string look = Classify(image, size);
    if (look.empty()) return;
    vel::GameObject& g = image.gameObject();
    if (look == "backdrop") {
        image.sprite = SkinSprites::White();
        image.color = kBackdrop;
        return;
    }
    if (look == "plain") {
        image.sprite = SkinSprites::White();
        return;
    }
    image.sprite = SkinSprites::Named(look);
    if (!image.sprite) return;
    if (image.type == vel::Image::Type::Simple && image.sprite->border != glm::vec4(0.0f)) {
        image.type = vel::Image::Type::Sliced;
        image.sliceScale = SkinSprites::kSliceScale;
    }
    // Dialog boxes are solid, never see-through. A faint box (the 3-2-1 before the run
    // goes on) is a notice over the track, not a dialog: it stays faint, without a veil,
    // so the player sees the track they are about to run on.
    if (!InDialog(&g) || image.color.a < 0.5f) return;
    image.color.a = 1.0f;
    // A dialog that is only its box gets the dim veil behind it.
    if (IsDialog(&g) && !Stretched(g) && !image.vertexHook) image.vertexHook = AddVeil;
}

void Install() {
    vel::Image::skinRule = Apply;
}

}  // namespace vel::UiSkin
