// The skin on the shipped pages: every dialog is a solid box over a dim backdrop, every
// visible button is a raised button, icons and hit areas are left as they are.
#include "game/Game.hpp"
#include "game/flow/DialogPanel.hpp"
#include "game/flow/IconImage.hpp"
#include "game/flow/UiSkin.hpp"
#include "game/state/SkinSprites.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Sprite.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace vel::test {
namespace {

const std::filesystem::path kData = std::filesystem::path(VELMORA_SOURCE_DIR) / "data";

// The element's size on the 480 x 800 canvas, from its anchors and its parents'.
glm::vec2 SizeOf(const vel::GameObject* g) {
    if (!g) return {480, 800};
    const auto* rt = g->GetComponent<vel::RectTransform>();
    if (!rt) return SizeOf(g->parent());
    const glm::vec2 parent = SizeOf(g->parent());
    return (rt->anchorMax - rt->anchorMin) * parent + rt->sizeDelta;
}

void Each(vel::GameObject* g, const std::function<void(vel::GameObject&)>& f) {
    f(*g);
    for (const auto& c : g->children()) Each(c.get(), f);
}

struct Page {
    std::string file;
    std::vector<std::unique_ptr<vel::GameObject>> roots;
    std::map<const vel::Image*, glm::vec4> colourBefore;
};

std::vector<Page> SkinnedPages() {
    RegisterGame();
    std::vector<Page> pages;
    for (const auto& entry : std::filesystem::directory_iterator(kData / "ui")) {
        if (entry.path().extension() != ".json") continue;
        if (entry.path().filename() == "page_main.json") continue;  // animation clips only
        Page p;
        p.file = entry.path().filename().string();
        p.roots = vel::SceneReader::LoadTemplates(entry.path());
        for (auto& root : p.roots) {
            Each(root.get(), [&](vel::GameObject& g) {
                for (vel::Image* im : g.GetComponents<vel::Image>()) {
                    p.colourBefore[im] = im->color;
                    UiSkin::Apply(*im, SizeOf(&g));
                }
            });
        }
        pages.push_back(std::move(p));
    }
    return pages;
}

bool IsBackdrop(const vel::Image& im) {
    return im.sprite == SkinSprites::White() && im.color == UiSkin::kBackdrop;
}

TEST(UiSkin, EveryDialogIsASolidBoxOverADimBackdrop) {
    const std::vector<Page> pages = SkinnedPages();
    int dialogs = 0, buttons = 0;
    for (const Page& p : pages) {
        for (const auto& root : p.roots) {
            Each(root.get(), [&](vel::GameObject& g) {
                if (!g.GetComponent<DialogPanel>()) return;
                const std::string where = p.file + ": " + g.name();
                bool backdrop = false, faint = false;
                int boxes = 0;
                Each(&g, [&](vel::GameObject& e) {
                    for (vel::Image* im : e.GetComponents<vel::Image>()) {
                        backdrop = backdrop || IsBackdrop(*im) || im->vertexHook != nullptr;
                        if (im->sprite != SkinSprites::Panel()) continue;
                        ++boxes;
                        const float before = p.colourBefore.at(im).a;
                        if (&e == &g && before < 0.5f) faint = true;
                        // A box that was nearly solid is solid now; faint details stay faint.
                        if (before >= 0.5f) {
                            EXPECT_FLOAT_EQ(im->color.a, 1.0f) << where << "/" << e.name();
                        }
                        EXPECT_EQ(im->type, vel::Image::Type::Sliced) << where << "/" << e.name();
                    }
                });
                if (faint) return;  // the 3-2-1 over the track is a notice, not a dialog
                ++dialogs;
                EXPECT_TRUE(backdrop) << where << " has no dim backdrop";
                EXPECT_GT(boxes, 0) << where << " has no rounded box";
            });
            Each(root.get(), [&](vel::GameObject& g) {
                auto* control = g.GetComponent<vel::Selectable>();
                auto* im = g.GetComponent<vel::Image>();
                if (!control || !im || control->targetGraphic) return;
                if (g.GetComponent<IconImage>()) return;  // a picture that is its own button
                const glm::vec4 before = p.colourBefore.at(im);
                if (before.a < 0.7f || IsBackdrop(*im)) return;  // hit areas and veils
                ++buttons;
                EXPECT_EQ(im->sprite ? im->sprite->name : "", "skin:button")
                    << p.file << ": " << g.name();
            });
        }
    }
    EXPECT_GE(dialogs, 12) << "the walk reached the dialogs";
    EXPECT_GE(buttons, 40) << "the walk reached the buttons";
}

TEST(UiSkin, IconsPicturesAndHitAreasKeepTheirLook) {
    RegisterGame();
    vel::GameObject* root = vel::GameObject::Create("Page");
    auto add = [&](const char* name, glm::vec4 colour) {
        vel::GameObject* g = vel::GameObject::Create(name, &root->transform());
        g->AddComponent<vel::RectTransform>()->Anchor({0.5f, 0.5f}, {120, 60});
        auto* im = g->AddComponent<vel::Image>();
        im->color = colour;
        return im;
    };
    vel::Image* hit = add("HitArea", {0, 0, 0, 0.01f});
    vel::Image* picture = add("Picture", {1, 1, 1, 1});
    picture->sprite = vel::Sprite::FromTexture(vel::Texture::Create(4, 4));
    const SpritePtr own = picture->sprite;
    vel::Image* kept = add("Kept", {1, 1, 1, 1});
    kept->skin = "none";
    vel::Image* card = add("Card", {0.2f, 0.3f, 0.6f, 0.6f});
    for (vel::Image* im : {hit, picture, kept, card}) UiSkin::Apply(*im, {120, 60});
    EXPECT_EQ(hit->sprite, nullptr);
    EXPECT_EQ(picture->sprite, own);
    EXPECT_EQ(kept->sprite, nullptr);
    // Outside a dialog a see-through card keeps its see-through colour in the panel shape.
    EXPECT_EQ(card->sprite, SkinSprites::Panel());
    EXPECT_FLOAT_EQ(card->color.a, 0.6f);
    EXPECT_EQ(card->vertexHook, nullptr);
    vel::DestroyImmediate(root);
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

// The pieces are tinted by the layouts' colours, so their faces must be near white: a
// grey face would darken every button and panel of the game.
TEST(SkinSprites, FacesAreNearWhiteAndTheShadowIsClearAtTheEdge) {
    for (const char* name : {"panel", "button", "white", "disc", "ring"}) {
        const SpritePtr s = SkinSprites::Named(name);
        ASSERT_TRUE(s) << name;
        const auto& px = s->texture->pixels();
        const int w = s->texture->width();
        auto at = [&](float fx, float fy) {
            const int x = static_cast<int>(s->rect.x + fx * s->rect.z);
            const int y = static_cast<int>(s->rect.y + fy * s->rect.w);
            return &px[static_cast<size_t>((y * w + x) * 4)];
        };
        // The ring's band is a little way out from the middle.
        const uint8_t* face = std::string(name) == "ring" ? at(0.5f, 0.9f) : at(0.5f, 0.5f);
        EXPECT_GE(face[0], 220) << name;
        EXPECT_GE(face[3], 250) << name;
        if (std::string(name) == "panel" || std::string(name) == "button") {
            EXPECT_LT(at(0.0f, 0.0f)[3], 10) << name << ": the corner is clear";
        }
    }
}

}  // namespace
}  // namespace vel::test
