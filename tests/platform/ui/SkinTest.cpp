// Nine-slice images and held buttons: the pieces the game's skin is drawn with.
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/io/Device.hpp"
#include "platform/render/Texture.hpp"
#include "platform/render/UiRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/UiSystem.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

// A 96 px picture with 36 px corners, 12 px of it (14 at the foot) shadow outside the face.
SpritePtr SlicedSprite() {
    auto s = Sprite::FromTexture(Texture::Create(96, 96), "sliced");
    s->border = glm::vec4(36.0f);
    s->padding = {12, 14, 12, 12};
    return s;
}

struct Extent {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool inverted = false;
};

Extent Mesh(Image& image, glm::vec2 size, UiMesh& mesh) {
    UiPlacement place;
    place.max = size;
    image.Populate(mesh, place, 1.0f);
    Extent e;
    for (const UiMesh::Part& part : mesh.parts) {
        for (size_t i = 0; i + 5 < part.vertices.size(); i += 6) {
            // AddQuad's first and third vertices are opposite corners.
            const glm::vec2 a = part.vertices[i].position, b = part.vertices[i + 2].position;
            e.inverted = e.inverted || b.x < a.x || b.y < a.y;
        }
        for (const UiVertex& v : part.vertices) {
            e.lo = glm::min(e.lo, v.position);
            e.hi = glm::max(e.hi, v.position);
        }
    }
    return e;
}

TEST(SlicedImage, CornersKeepTheirSizeAndTheShadowFallsOutsideTheRect) {
    struct Case {
        glm::vec2 size;
        glm::vec2 lo, hi;  // the drawn extent, shadow included
    };
    // At half scale the margins are 18 units, 6 (7 at the foot) of them outside the rect.
    const Case cases[] = {
        {{200, 100}, {-6, -7}, {206, 106}},
        {{400, 40}, {-6, -7}, {406, 46}},
        // Smaller than both margins: they shrink together, nothing turns inside out.
        {{20, 20}, {-6, -7}, {26, 26}},
        {{4, 60}, {-6, -7}, {10, 66}},
    };
    for (const Case& c : cases) {
        Image image;
        image.sprite = SlicedSprite();
        image.type = Image::Type::Sliced;
        image.sliceScale = 0.5f;
        UiMesh mesh;
        const Extent e = Mesh(image, c.size, mesh);
        EXPECT_FALSE(e.inverted) << c.size.x << "x" << c.size.y;
        EXPECT_NEAR(e.lo.x, c.lo.x, 1e-3f) << c.size.x;
        EXPECT_NEAR(e.lo.y, c.lo.y, 1e-3f) << c.size.x;
        EXPECT_NEAR(e.hi.x, c.hi.x, 1e-3f) << c.size.x;
        EXPECT_NEAR(e.hi.y, c.hi.y, 1e-3f) << c.size.x;
    }
    // The big case in detail: nine pieces, the bottom-left corner 18 x 18 units showing the
    // texture's corner.
    Image image;
    image.sprite = SlicedSprite();
    image.type = Image::Type::Sliced;
    image.sliceScale = 0.5f;
    UiMesh mesh;
    (void)Mesh(image, {200, 100}, mesh);
    ASSERT_EQ(mesh.parts.size(), 1u);
    const auto& v = mesh.parts[0].vertices;
    ASSERT_EQ(v.size(), 9u * 6u);
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 18.0f, 1e-3f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, 18.0f, 1e-3f);
    EXPECT_NEAR(v[2].uv.x, 36.0f / 96.0f, 1e-5f);
    EXPECT_NEAR(v[0].uv.x, 0.0f, 1e-5f);
}

TEST(SlicedImage, TheSkinRuleRunsOnceBeforeTheFirstDrawAndNotForNone) {
    int calls = 0;
    Image::skinRule = [&](Image& im, glm::vec2 size) {
        ++calls;
        EXPECT_EQ(size, glm::vec2(50, 30));
        im.color = {1, 0, 0, 1};
    };
    Image dressed, left;
    left.skin = "none";
    for (int frame = 0; frame < 3; ++frame) {
        UiMesh a, b;
        (void)Mesh(dressed, {50, 30}, a);
        (void)Mesh(left, {50, 30}, b);
    }
    Image::skinRule = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dressed.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(left.color, glm::vec4(1.0f));
}

class HeldButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        Input::Reset();
        UiRenderer::Clear();
        Device::SetScreenSize(480, 800);
        Engine::Get().AddSystem(&input_, FramePhase::input);
        Engine::Get().AddSystem(&ui_, FramePhase::ui);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* o = GameObject::Create("Play", &canvas->transform());
        o->AddComponent<RectTransform>()->Anchor({0, 0}, {200, 80}, {100, 100});
        image_ = o->AddComponent<Image>();
        button_ = o->AddComponent<Button>();
    }
    void TearDown() override {
        Engine::Get().RemoveSystem(&ui_);
        Engine::Get().RemoveSystem(&input_);
        Engine::Get().Reset();
        UiRenderer::Clear();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60.0);
    }
    [[nodiscard]] float Scale() const { return button_->gameObject().transform().localScale().x; }

    InputSystem input_;
    UiSystem ui_;
    Image* image_ = nullptr;
    Button* button_ = nullptr;
};

TEST_F(HeldButtonTest, SinksWhileHeldAndComesBackOnReleaseOrWhenHidden) {
    int clicks = 0;
    button_->onClick.AddListener([&] { ++clicks; });
    Input::QueuePointerDown(150, 120);
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), button_->pressedScale);
    EXPECT_EQ(image_->tint, button_->pressedTint);
    Input::QueuePointerUp(150, 120);
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(clicks, 1) << "the shrunken button still takes its click";

    // A pulse that set its own scale while the finger was down keeps it after release.
    Input::QueuePointerDown(150, 120);
    Frames(2);
    button_->gameObject().transform().setLocalScale(glm::vec3(2.0f * button_->pressedScale));
    Input::QueuePointerUp(150, 120);
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    button_->gameObject().transform().setLocalScale(glm::vec3(1.0f));

    // Hidden while held: back at full size when shown again.
    Input::QueuePointerDown(150, 120);
    Frames(2);
    button_->gameObject().SetActive(false);
    Frames(1);
    button_->gameObject().SetActive(true);
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);

    // Disabled: greyed and faded, and it does not sink.
    button_->interactable = false;
    Input::QueuePointerDown(150, 120);
    Frames(2);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(image_->tint, button_->disabledTint);
    EXPECT_LT(button_->disabledTint.a, 1.0f);
    Input::QueuePointerUp(150, 120);
    Frames(2);
}

}  // namespace
}  // namespace vel
