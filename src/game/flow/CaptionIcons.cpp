// CaptionIcons: one badge per kind of warning, drawn once, placed and faded every frame.
#include "game/flow/CaptionIcons.hpp"

#include "game/state/IconPainter.hpp"
#include "game/state/SoundCaptions.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

using V = glm::vec2;

// A train's horn: a flared trumpet with sound waves, on an amber warning disc.
void DrawHorn(IconPainter& p) {
    // The disc comes first because later shapes paint over it; it spans 4 to 96 both ways, and the
    // horn and its waves stay inside.
    p.Circle({50, 50}, 46, IconPainter::Paint(IconRgb(0xffd75a), IconRgb(0xff9a1a)));
    const glm::vec4 ink = IconRgb(0x1b1436);
    p.Polygon({{18, 42}, {34, 42}, {56, 26}, {56, 74}, {34, 58}, {18, 58}}, ink, false);
    p.Stroke({{64, 38}, {69, 50}, {64, 62}}, 5, ink, false);
    p.Stroke({{74, 30}, {82, 50}, {74, 70}}, 5, ink, false);
}

// The chaser's whistle: a round whistle with a blast line, on a red disc.
void DrawWhistle(IconPainter& p) {
    p.Circle({50, 50}, 46, IconPainter::Paint(IconRgb(0xff7a6b), IconRgb(0xd7263d)));
    const glm::vec4 white = IconRgb(0xffffff);
    p.Circle({42, 58}, 18, white, false);
    p.Box({42, 40}, {78, 54}, 4, white, false);
    // Repeats the second colour of the disc, so the dot looks like a hole through the white
    // whistle.
    p.Circle({42, 58}, 7, IconRgb(0xd7263d), false);
    p.Line({70, 30}, {80, 20}, 5, white, false);
    p.Line({58, 28}, {60, 16}, 5, white, false);
}

vel::SpritePtr DrawIcon(const std::string& kind) {
    IconPainter p(96);
    p.SetOutline(3.0f, IconRgb(0x1b1436));
    // Only "chaser" gets the whistle; any other kind falls back to the horn.
    if (kind == "chaser")
        DrawWhistle(p);
    else
        DrawHorn(p);
    return p.ToSprite("caption_" + kind);
}

}  // namespace

// Looks the badge up in icons_ and builds it on first use, so the picture is drawn once per kind
// and then reused.
vel::Image* CaptionIcons::IconFor(const std::string& kind) {
    auto it = icons_.find(kind);
    if (it != icons_.end() && vel::GameObject::IsAlive(&it->second->gameObject()))
        return it->second;
    vel::GameObject* g = vel::GameObject::Create("Caption_" + kind, &transform());
    g->setLayer(gameObject().layer());
    g->AddComponent<vel::RectTransform>()->Anchor({0.5f, 0.5f}, {iconSize, iconSize});
    auto* image = g->AddComponent<vel::Image>();
    image->sprite = DrawIcon(kind);
    image->preserveAspect = true;
    // The badges must not catch taps meant for controls under them.
    image->raycastTarget = false;
    icons_[kind] = image;
    return image;
}

// Works in two passes: first it hides badges whose kind has no caption now, then it places, fades
// and shows one for each current caption. Hidden badges stay in icons_ for the next warning of
// their kind.
void CaptionIcons::Update() {
    const auto& shown = SoundCaptions::Shown();
    for (auto& entry : icons_) {
        const auto& kind = entry.first;
        vel::Image* image = entry.second;
        if (!vel::GameObject::IsAlive(&image->gameObject())) continue;
        const bool on =
            std::any_of(shown.begin(), shown.end(),
                        [&](const SoundCaptions::Caption& c) { return c.kind == kind; });
        if (!on) image->gameObject().SetActive(false);
    }
    for (const SoundCaptions::Caption& c : shown) {
        vel::Image* image = IconFor(c.kind);
        auto* rect = image->gameObject().GetComponent<vel::RectTransform>();
        const float half = iconSize * 0.5f;
        switch (c.edge) {
            case SoundCaptions::Edge::left:
                // Half the size is added because the position is that of the centre: with size 64
                // and margin 18 the centre sits 50 units in, leaving 18 units free at the edge.
                // Offsets from the right and top edges are negative, since they lead back into the
                // screen.
                rect->Anchor({0.0f, 0.5f}, {iconSize, iconSize}, {sideMargin + half, 0.0f});
                break;
            case SoundCaptions::Edge::right:
                rect->Anchor({1.0f, 0.5f}, {iconSize, iconSize}, {-sideMargin - half, 0.0f});
                break;
            case SoundCaptions::Edge::top:
                rect->Anchor({0.5f, 1.0f}, {iconSize, iconSize}, {0.0f, -topOffset - half});
                break;
            case SoundCaptions::Edge::bottom:
                rect->Anchor({0.5f, 0.0f}, {iconSize, iconSize}, {0.0f, bottomOffset + half});
                break;
        }
        // Fades in over fadeTime and out over the last fadeTime: no flash.
        const float age = SoundCaptions::kShowTime - c.timeLeft;
        // With fadeTime 0.2, an age of 0.05 s gives 0.25, and so does 0.05 s left at the end. A
        // fadeTime of 0 skips the division and shows the badge at full strength.
        const float in = fadeTime > 0.0f ? std::clamp(age / fadeTime, 0.0f, 1.0f) : 1.0f;
        const float out = fadeTime > 0.0f ? std::clamp(c.timeLeft / fadeTime, 0.0f, 1.0f) : 1.0f;
        // The smaller value wins, so a caption too short for both fades peaks below full strength
        // instead of jumping.
        image->color.a = std::min(in, out);
        image->gameObject().SetActive(true);
    }
}

void RegisterCaptionIcons() {
    vel::ComponentTypes::Register<CaptionIcons>(
        "CaptionIcons", [](CaptionIcons& c, const vel::FieldReader& r) {
            for (auto [key, field] :
                 {std::pair{"iconSize", &c.iconSize}, std::pair{"sideMargin", &c.sideMargin},
                  std::pair{"topOffset", &c.topOffset}, std::pair{"bottomOffset", &c.bottomOffset},
                  std::pair{"fadeTime", &c.fadeTime}}) {
                *field = r.Float(key, *field);
                if (*field < 0.0f) r.Fail(key, "expected 0 or more");
            }
            // The loop lets 0 pass, which is fine for margins and the fade, but a badge needs a
            // real size.
            if (c.iconSize <= 0.0f) r.Fail("iconSize", "expected a size above 0");
        });
}

}  // namespace vel
