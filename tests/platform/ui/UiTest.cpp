// UI behaviour through the frame loop: hit tests, clicks, press-by-name, tweens,
// fills and the drawing pass.
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/io/Device.hpp"
#include "platform/render/UiRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ScrollList.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"
#include "platform/ui/TouchArea.hpp"
#include "platform/ui/Tween.hpp"
#include "platform/ui/Ui.hpp"
#include "platform/ui/UiSystem.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vel {
namespace {

// Fixture that drives the UI through real engine frames. The input and UI systems are members
// handed to the engine by address, so they must be registered and removed within the life of one
// test.
class UiTest : public ::testing::Test {
  protected:
    // The engine, the input queue, the tweens and the draw queue are shared by the whole process,
    // so each is cleared before anything is built. At 480 x 800 the canvas scale is 1, which lets
    // the tests use the same numbers for canvas units and pointer pixels.
    void SetUp() override {
        Engine::Get().Reset();
        Input::Reset();
        Tween::Clear();
        UiRenderer::Clear();
        Device::SetScreenSize(480, 800);
        Engine::Get().AddSystem(&input_, FramePhase::input);
        Engine::Get().AddSystem(&ui_, FramePhase::ui);
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<Canvas>();
    }
    // The systems come out before the engine is reset and before the fixture dies, since the
    // engine was given pointers to its members.
    void TearDown() override {
        Engine::Get().RemoveSystem(&ui_);
        Engine::Get().RemoveSystem(&input_);
        Engine::Get().Reset();
        Tween::Clear();
        UiRenderer::Clear();
    }
    static void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(dt);
    }
    // An element at canvas rect [x, y]..[x+w, y+h] under `parent`.
    template <class G = Image>
    G* Panel(const char* name, GameObject* parent, float x, float y, float w, float h) {
        GameObject* o = GameObject::Create(name, &parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // The anchor point also serves as the pivot, so with {0, 0} the element's own bottom-left
        // corner lands on x, y and any scaling grows up and to the right from there.
        rt->Anchor({0, 0}, {w, h}, {x, y});
        // Positions are relative to the parent's bottom-left corner.
        return o->AddComponent<G>();
    }
    // Both events are queued before a frame runs, then two frames pass, as many as there are
    // events, so the press and the release have been handled by the time the caller checks.
    static void Tap(float x, float y) {
        Input::QueuePointerDown(x, y);
        Input::QueuePointerUp(x, y);
        Frames(2);
    }

    InputSystem input_;
    UiSystem ui_;
    GameObject* canvas_ = nullptr;
};

TEST_F(UiTest, HitsTheTopMostTargetThroughOverlappingPanels) {
    Image* back = Panel("Back", canvas_, 0, 0, 300, 300);
    Image* front = Panel("Front", canvas_, 100, 100, 300, 300);            // later sibling: on top
    Image* child = Panel("Child", &back->gameObject(), 150, 150, 50, 50);  // under Front
    Frames(1);
    EXPECT_EQ(Ui::Raycast({50, 50}), &back->gameObject());
    EXPECT_EQ(Ui::Raycast({120, 120}), &front->gameObject()) << "later sibling wins";
    // (170, 170) lies inside all three panels: Back, its Child at 150..200, and Front. Child is
    // deeper in the tree, but the whole subtree of Back is drawn before Front.
    EXPECT_EQ(Ui::Raycast({170, 170}), &front->gameObject())
        << "deeper child of an earlier sibling";
    EXPECT_EQ(Ui::Raycast({450, 450}), nullptr);

    // From here the targets over one point are peeled off one at a time, each by a different
    // switch, and the hit must fall to the next one below.
    front->raycastTarget = false;
    EXPECT_EQ(Ui::Raycast({170, 170}), &child->gameObject());
    front->raycastTarget = true;
    front->gameObject().SetActive(false);
    EXPECT_EQ(Ui::Raycast({170, 170}), &child->gameObject());
    // Only the Image component is disabled here, not its object, and that is enough for the hit to
    // pass on to the parent.
    child->setEnabled(false);
    EXPECT_EQ(Ui::Raycast({170, 170}), &back->gameObject());
    // The group takes Back out of hit testing. Front is inactive and Child's image is disabled, so
    // nothing is left to hit.
    back->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(Ui::Raycast({170, 170}), nullptr);

    // A later canvas draws, and so hits, on top; a lower sorting order goes below.
    GameObject* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = -1;
    Image* under = Panel("Under", overlay, 0, 0, 480, 800);
    // Under is reached even from the lower canvas, because nothing in the first canvas takes hits
    // any more.
    EXPECT_EQ(Ui::Raycast({10, 10}), &under->gameObject());
    overlay->GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(Ui::Raycast({10, 10}), &under->gameObject());
}

TEST_F(UiTest, HitsFollowTheScreenFitAndScale) {
    // Canvas scaled by 1.25 and centred, with bands of 180 at the sides; the root rect
    // reaches over the bands, so an element anchored at its corner sits at the window's.
    Device::SetScreenSize(960, 1000);
    Image* p = Panel("P", canvas_, 0, 0, 100, 100);
    // The fitted canvas starts 180 pixels in, yet pixel (5, 10) hits, since the corner anchor
    // follows the window. P is 100 units or 125 pixels wide, so x = 130 just misses it until the
    // scale of 2 makes it 250 pixels wide.
    EXPECT_EQ(Ui::Raycast({5, 10}), &p->gameObject());
    EXPECT_EQ(Ui::Raycast({130, 10}), nullptr);
    p->gameObject().transform().setLocalScale({2, 2, 1});  // grows about its pivot (0, 0)
    EXPECT_EQ(Ui::Raycast({130, 10}), &p->gameObject());
    // The layout itself keeps its aspect: a centred element stays in the fitted middle.
    GameObject* mid = GameObject::Create("Mid", &canvas_->transform());
    mid->AddComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {80, 80});
    mid->AddComponent<Image>();
    // The element's centre is the window's centre, (480, 500), and its half width is 40 units, so
    // 45 pixels to the right is inside and 55 is outside.
    EXPECT_EQ(Ui::Raycast({480 + 45, 500}), mid);
    EXPECT_EQ(Ui::Raycast({480 + 55, 500}), nullptr) << "40 canvas units are 50 pixels";
}

TEST_F(UiTest, ButtonsClickOnReleaseOverThemThroughChildren) {
    // Panel returns the Image it made, so the button is added to that same object and uses the
    // image as its hit area.
    Button* b = Panel("Play", canvas_, 100, 100, 200, 80)->gameObject().AddComponent<Button>();
    Text* label = Panel<Text>("Label", &b->gameObject(), 0, 0, 200, 80);
    label->text = "PLAY";
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Tap(150, 120);  // lands on the label, bubbles to the button
    EXPECT_EQ(clicks, 1);
    Tap(10, 10);
    EXPECT_EQ(clicks, 1);
    // Down on the button, up elsewhere: no click.
    Input::QueuePointerDown(150, 120);
    Input::QueuePointerMove(400, 700);
    Input::QueuePointerUp(400, 700);
    Frames(3);
    EXPECT_EQ(clicks, 1);
    // The same tap that clicked before must now leave the count alone, so only the flag can
    // account for the difference.
    b->interactable = false;
    Tap(150, 120);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PressByNameFindsTheFirstActiveControl) {
    GameObject* menu = GameObject::Create("Menu", &canvas_->transform());
    menu->AddComponent<RectTransform>()->Stretch();
    Button* hidden =
        Panel("ButtonPlay", canvas_, 0, 0, 10, 10)->gameObject().AddComponent<Button>();
    Button* play = Panel("ButtonPlay", menu, 0, 0, 10, 10)->gameObject().AddComponent<Button>();
    Toggle* music = Panel("Music", menu, 20, 0, 10, 10)->gameObject().AddComponent<Toggle>();
    int hiddenClicks = 0, playClicks = 0;
    hidden->onClick.AddListener([&] { ++hiddenClicks; });
    play->onClick.AddListener([&] { ++playClicks; });
    // Two objects share the name ButtonPlay. With this one inactive, the bare name has to resolve
    // to the one inside Menu.
    hidden->gameObject().SetActive(false);

    // The same button is reached by its bare name, by a partial path and by the full path from the
    // root, which gives the three clicks counted below.
    EXPECT_TRUE(Ui::PressByName("ButtonPlay"));
    EXPECT_TRUE(Ui::PressByName("Menu/ButtonPlay"));
    EXPECT_TRUE(Ui::PressByName("Canvas/Menu/ButtonPlay"));
    EXPECT_EQ(playClicks, 3);
    EXPECT_EQ(hiddenClicks, 0);
    EXPECT_FALSE(Ui::PressByName("enu/ButtonPlay")) << "path segments match whole names";
    EXPECT_FALSE(Ui::PressByName("Nothing"));

    // A toggle starts switched on, so one press by name turns it off.
    EXPECT_TRUE(music->isOn());
    EXPECT_TRUE(Ui::PressByName("Music"));
    EXPECT_FALSE(music->isOn());
    play->interactable = false;
    // Neither candidate can be pressed now: one is inactive and the other is not interactable. The
    // call reports this by returning false.
    EXPECT_FALSE(Ui::PressByName("ButtonPlay"));
    // The group sits on Menu, not on the toggle, so this checks that a parent's setting reaches
    // the controls beneath it.
    menu->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(Ui::PressByName("Music"));
}

TEST_F(UiTest, TouchAreaSeesASwipeAsDownHeldAndUp) {
    TouchArea* area = Panel<TouchArea>("Touch", canvas_, 0, 0, 480, 800);
    std::vector<glm::vec2> downs, helds, ups;
    area->onPointerDown.AddListener([&](glm::vec2 p) { downs.push_back(p); });
    area->onPointerHeld.AddListener([&](glm::vec2 p) { helds.push_back(p); });
    area->onPointerUp.AddListener([&](glm::vec2 p) { ups.push_back(p); });
    // The synthetic swipe starts at the middle of the screen, (240, 400), and ends 150 units
    // higher, as y grows upwards. It yields one down, four helds and one up.
    Input::QueueSwipe(SwipeDirection::Up);
    Frames(6);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], glm::vec2(240, 400));
    ASSERT_EQ(helds.size(), 4u);
    EXPECT_EQ(helds.back(), glm::vec2(240, 550));
    ASSERT_EQ(ups.size(), 1u);
}

TEST_F(UiTest, SliderFollowsTheDragAndMovesItsFill) {
    Slider* s = Panel("Volume", canvas_, 40, 100, 400, 40)->gameObject().AddComponent<Slider>();
    GameObject* fill = GameObject::Create("Fill", &s->transform());
    s->fillRect = fill->AddComponent<RectTransform>();
    // Stretched anchors make the fill span the slider, so moving anchorMax.x alone sets how much
    // of the width it covers.
    s->fillRect->Stretch();
    s->maxValue = 10;
    s->wholeNumbers = true;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Input::QueuePointerDown(140, 120);  // a quarter along
    Input::QueuePointerMove(340, 120);  // three quarters
    Input::QueuePointerUp(340, 120);
    Frames(3);
    EXPECT_EQ(s->value(), 8.0f);  // 7.5 rounds to 8
    // The track runs from x = 40 to 440. The press at 140 gives (140 - 40) / 400 = 0.25, or 2.5 of
    // 10, which rounds to 3; the move to 340 gives 7.5, which rounds to 8. The release changes
    // nothing, so there is no third call.
    EXPECT_EQ(seen, (std::vector<float>{3, 8}));
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.8f);
}

TEST_F(UiTest, ScrollListClipsItsRowsAndScrollsByDrag) {
    auto* view = Panel("List", canvas_, 0, 0, 200, 200);
    ScrollList* list = view->gameObject().AddComponent<ScrollList>();
    GameObject* content = GameObject::Create("Content", &view->transform());
    list->content = content->AddComponent<RectTransform>();
    // Both anchors lie on the view's top edge, one at each side, so the content hangs from the top
    // and takes the width of the view.
    list->content->anchorMin = {0, 1};
    list->content->anchorMax = {1, 1};
    list->content->sizeDelta = {0, 0};
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        // Every row is created at the same place; the list itself stacks them downwards from the
        // top. Row i then covers y from 150 - 50i to 200 - 50i, so rows 0 to 3 fill the 200-unit
        // view.
        Image* row = Panel(("Row" + std::to_string(i)).c_str(), content, 0, 0, 200, 50);
        row->gameObject().GetComponent<RectTransform>()->anchorMax.x = 1;  // full width
        row->gameObject().GetComponent<RectTransform>()->sizeDelta.x = 0;
        rows.push_back(row->gameObject().AddComponent<Button>());
    }
    // The rows are placed during a frame, so one has to run before the hit tests.
    Frames(1);
    EXPECT_EQ(Ui::Raycast({100, 180}), &rows[0]->gameObject());
    EXPECT_EQ(Ui::Raycast({100, 20}), &rows[3]->gameObject());
    EXPECT_EQ(Ui::Raycast({100, 260}), nullptr) << "row 4 lies below the view";

    int clicks = 0;
    rows[3]->onClick.AddListener([&] { ++clicks; });
    // Drag up by 100: rows move up two places; the drag cancels the row's click.
    Input::QueuePointerDown(100, 20);
    Input::QueuePointerMove(100, 70);
    Input::QueuePointerMove(100, 120);
    Input::QueuePointerUp(100, 120);
    // Without inertia the list stops where the finger left it, exactly 100 units up. This can be
    // set after the events are queued because none is handled until the frames run. Row 5, first
    // at -100..-50, ends at 0..50, under the point (100, 20).
    list->inertia = false;
    Frames(5);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Ui::Raycast({100, 20}), &rows[5]->gameObject());
    // Past the top it springs back.
    list->setNormalizedPosition(1);
    // Normalized position 1 is the top. Lowering the content by 80 leaves a gap above row 0, which
    // the list must close within the 60 frames, even with inertia off.
    list->content->anchoredPosition.y -= 80;
    Frames(60);
    EXPECT_NEAR(list->normalizedPosition(), 1.0f, 1e-3f);
}

TEST_F(UiTest, TweensEndWhereAskedInGameAndRealTime) {
    auto* rt = Panel("Coin", canvas_, 0, 0, 10, 10)->gameObject().GetComponent<RectTransform>();
    Image* img = rt->gameObject().GetComponent<Image>();
    bool moved = false, faded = false;
    Tween::Move(rt, {100, 50}, 0.5f).ease(Ease::OutQuad).onComplete([&] { moved = true; });
    Tween::Fade(img, 0.0f, 0.25f).unscaled().onComplete([&] { faded = true; });
    Frames(15);  // 0.25 s
    EXPECT_TRUE(faded);
    EXPECT_FLOAT_EQ(img->color.a, 0.0f);
    EXPECT_FALSE(moved);
    // OutQuad at t = 0.5 gives 1 - 0.5 * 0.5 = 0.75, so x should be near 75, where a linear move
    // would be at 50.
    EXPECT_GT(rt->anchoredPosition.x, 50.0f) << "OutQuad is past half way at half time";
    // The move needs 30 frames and gets 31 in all, so rounding in the summed frame times cannot
    // leave it just short of its end.
    Frames(16);
    EXPECT_TRUE(moved);
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(100, 50));

    // At time scale 0 game-time tweens wait; unscaled ones run on.
    Time::setTimeScale(0);
    GameObject* o = &rt->gameObject();
    Tween::Scale(o, {2, 2, 2}, 0.2f);
    Tween::Fade(img, 1.0f, 0.2f).unscaled();
    // Half a second of real time passes, well over the 0.2 s both tweens last, so the scale is
    // unchanged only because game time stands still.
    Frames(30);
    EXPECT_EQ(o->transform().localScale(), glm::vec3(1));
    EXPECT_FLOAT_EQ(img->color.a, 1.0f);
    Time::setTimeScale(1);
    // 13 frames are about 0.217 s, enough for the waiting 0.2 s scale tween to run from its start.
    Frames(13);
    EXPECT_EQ(o->transform().localScale(), glm::vec3(2));

    // A pulse comes back to where it started; cancel stops a tween where it is.
    Tween::Pulse(o, 1.5f, 0.4f);
    Frames(12);
    // The pulse factor multiplies the current scale: 2 * 1.5 = 3, reached after 12 frames or 0.2 s
    // of the 0.4 s.
    EXPECT_NEAR(o->transform().localScale().x, 3.0f, 0.01f) << "at the peak half way";
    Frames(13);
    EXPECT_EQ(o->transform().localScale(), glm::vec3(2));
    bool called = false;
    Tween::Move(rt, {0, 0}, 1.0f).onComplete([&] { called = true; });
    Frames(10);
    // The tween was made on the RectTransform but is found through its game object. The return
    // value is the number of tweens cancelled.
    EXPECT_EQ(Tween::Cancel(o), 1);
    const glm::vec2 stopped = rt->anchoredPosition;
    Frames(60);
    EXPECT_EQ(rt->anchoredPosition, stopped);
    EXPECT_FALSE(called);
    Tween::Move(rt, {7, 7}, 1.0f).onComplete([&] { called = true; });
    // With true the tween is finished rather than dropped: the target jumps to its end value and
    // the completion callback runs at once, without a frame.
    Tween::Cancel(o, true);
    EXPECT_TRUE(called);
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(7, 7));
    Tween::Move(rt, {0, 0}, 1.0f);
    Destroy(o);
    Frames(2);
    EXPECT_EQ(Tween::activeCount(), 0u) << "a destroyed target drops its tweens";
}

// Area of an image's triangles, in canvas units.
float FilledArea(Image* img) {
    UiMesh mesh;
    img->Populate(mesh, img->gameObject().GetComponent<RectTransform>()->placement(), 1.0f);
    float area = 0;
    for (auto& part : mesh.parts) {
        // The vertices form a plain triangle list, three to a triangle with no sharing.
        for (size_t i = 0; i + 2 < part.vertices.size(); i += 3) {
            const glm::vec2 a = part.vertices[i].position, b = part.vertices[i + 1].position,
                            c = part.vertices[i + 2].position;
            // Half the cross product of two edges is the triangle's area, and the absolute value
            // makes the winding irrelevant. For (0, 0), (200, 0), (200, 100) it is 200 * 100 / 2 =
            // 10000, half of the 200 x 100 bar.
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
    }
    return area;
}

TEST_F(UiTest, FillAmountsCoverTheirShareOfTheImage) {
    Image* img = Panel("Bar", canvas_, 0, 0, 200, 100);
    img->type = Image::Type::Filled;
    for (auto method : {Image::FillMethod::Horizontal, Image::FillMethod::Vertical,
                        Image::FillMethod::Radial360}) {
        img->fillMethod = method;
        for (float amount : {0.0f, 0.125f, 0.25f, 0.6f, 1.0f}) {
            img->setFillAmount(amount);
            // Radial wedges of a non-square rect are not proportional to the angle,
            // except at the quarter marks.
            if (method == Image::FillMethod::Radial360 && amount != 0 && amount != 0.25f &&
                amount != 1) {
                // At 0.125 a 45 degree edge cuts a 100 x 50 quarter into 1250 and 3750 instead of
                // two equal parts of 2500, so the share of the area says nothing about the angle.
                continue;
            }
            EXPECT_NEAR(FilledArea(img), 20000 * amount, 1.0f)
                << static_cast<int>(method) << " at " << amount;
        }
    }
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = Image::kRight;
    img->setFillAmount(0.25f);
    UiMesh mesh;
    img->Populate(mesh, img->gameObject().GetComponent<RectTransform>()->placement(), 1.0f);
    // A quarter of the 200 units is 50, so the filled part runs from 150 to 200 and its first
    // vertex is on the left edge.
    EXPECT_FLOAT_EQ(mesh.parts[0].vertices[0].position.x, 150.0f) << "fills from the right";
}

TEST_F(UiTest, DrawsInOrderAndBatchesByTexture) {
    Image* a = Panel("A", canvas_, 0, 0, 100, 100);
    Image* b = Panel("B", canvas_, 50, 50, 100, 100);
    Text* t = Panel<Text>("T", canvas_, 0, 300, 400, 100);
    t->text = "Velmora <color=orange>Dash</color>";
    Image* c = Panel("C", canvas_, 0, 0, 10, 10);
    c->gameObject().AddComponent<TintGradient>()->top = {1, 0, 0, 1};
    UiRenderer::Clear();
    Frames(1);
    // Two plain quads merge; the text is one atlas batch; the last quad is plain again.
    EXPECT_EQ(ui_.lastFrame().graphics, 4u);
    // C uses no texture, like A and B, but it comes after the text and cannot join their batch
    // without changing the draw order.
    EXPECT_EQ(ui_.lastFrame().submits, 3u);
    // Each quad has six vertices. The text counts 11 quads, 7 for "Velmora" and 4 for "Dash": the
    // markup is stripped and the space draws nothing. The total is 84.
    EXPECT_EQ(ui_.lastFrame().vertices, 6u + 6u + 6u * 11u + 6u);
    (void)a;
    (void)b;
    // No renderer drains the queue in this test: everything submitted is still there.
    EXPECT_EQ(UiRenderer::queuedVertexCount(), ui_.lastFrame().vertices);
}

// Horizontal extent of a text's glyph quads when drawn into `rect`.
std::pair<float, float> DrawnExtent(Text& t, const UiPlacement& rect) {
    UiMesh mesh;
    t.Populate(mesh, rect, 1.0f);
    // The bounds start inside out so that the first vertex replaces both. A text that draws no
    // quads returns them that way, with the first value above the second.
    float lo = 1e9f, hi = -1e9f;
    for (const auto& part : mesh.parts)
        for (const UiVertex& v : part.vertices) {
            lo = std::min(lo, v.position.x);
            hi = std::max(hi, v.position.x);
        }
    return {lo, hi};
}

TEST_F(UiTest, LongTextsShrinkToFitTheirBoxAndArabicStartsAtTheRight) {
    struct Case {
        const char* text;
        bool wrap;
    };
    const Case cases[] = {
        {"ПРОДОЛЖИТЬ ЗА ДВА КЛЮЧА", false},
        {"CHÍNH SÁCH BẢO MẬT CỦA TRÒ CHƠI", false},
        {"Teile das Spiel mit Freunden und kassiere Gratis-Münzen!", true},
        // One long word in a wrapping box shrinks rather than breaking in two.
        {"GESCHWINDIGKEITSBEGRENZUNG", true},
        // Two lines of the text's own are no broken word.
        {"RIVAIS\n(ao reiniciar)\nsempre", true},
    };
    for (const Case& c : cases) {
        Text* t = Panel<Text>("Label", canvas_, 0, 0, 160, 40);
        t->text = c.text;
        t->fontSize = 28;
        t->horizontalOverflow = c.wrap ? Text::Overflow::Wrap : Text::Overflow::Overflow;
        Frames(1);
        // The size is copied out before bestFit is switched on, because the same text is then laid
        // out again at a smaller size. The half unit of slack in the checks absorbs rounding.
        const glm::vec2 unfitted{t->layout().width, t->layout().height};
        EXPECT_TRUE(unfitted.x > 160.5f || unfitted.y > 40.5f) << c.text << " should overflow";
        t->bestFit = true;
        t->minFontSize = 8;
        // No frame runs between changing the settings and this call, so layout() itself has to
        // notice the change.
        const TextLayoutResult& fitted = t->layout();
        EXPECT_LE(fitted.width, 160.5f) << c.text;
        EXPECT_LE(fitted.height, 40.5f) << c.text;
        EXPECT_LT(fitted.pixelSize, 28) << c.text;
        // No smaller than it needs to be: one pixel more would overflow.
        TextSettings bigger;
        // This goes straight to TextLayout, past the fitting, to show what the next size up would
        // do. A wrap width of 0 means no wrapping.
        bigger.pixelSize = fitted.pixelSize + 1;
        bigger.wrapWidth = c.wrap ? 160.0f : 0.0f;
        const TextLayoutResult over = TextLayout::Layout(c.text, bigger);
        // An extra line also counts as not fitting, even when the box has room for it, since that
        // is how a word broken in two shows up.
        EXPECT_TRUE(over.width > 160.5f || over.height > 40.5f ||
                    over.lines.size() > fitted.lines.size())
            << c.text;
        if (std::string(c.text).find_first_of(" \n") == std::string::npos) {
            EXPECT_EQ(fitted.lines.size(), 1u) << c.text << ": a single word stays whole";
        }
        // A text that fits keeps its size; the minimum size is a floor.
        t->text = "OK";
        EXPECT_EQ(t->layout().pixelSize, 28);
        t->text = c.text;
        t->minFontSize = 26;
        // These texts need less than 26 to fit, so the floor wins and the text is left
        // overflowing.
        EXPECT_EQ(t->layout().pixelSize, 26);
        // The label is removed at once so that the next case starts with an empty canvas.
        DestroyImmediate(&t->gameObject());
        Frames(1);
    }

    // Start alignment: Latin hugs the left edge, Arabic the right edge.
    Text* t = Panel<Text>("Row", canvas_, 0, 0, 400, 40);
    // Left here means the start of the line, so a right-to-left paragraph goes to the right edge
    // under the same setting.
    t->alignment = TextAnchor::MiddleLeft;
    UiPlacement rect;
    rect.max = {400, 40};
    t->text = "LANGUAGE";
    EXPECT_LT(DrawnExtent(*t, rect).first, 10.0f);
    EXPECT_LT(DrawnExtent(*t, rect).second, 250.0f);
    t->text = "اللغة";
    // Both ends are checked: a left end beyond 250 shows that the short word sits at the right of
    // the 400-unit box, and a right end beyond 390 that it reaches the edge.
    EXPECT_GT(DrawnExtent(*t, rect).first, 250.0f);
    EXPECT_GT(DrawnExtent(*t, rect).second, 390.0f);
}

}  // namespace
}  // namespace vel
