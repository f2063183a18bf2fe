// Showcase UI: every script the game speaks, and the basic controls wired together.
#include "platform/ui/ShowcaseUi.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/Showcase.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Tween.hpp"

#include <cmath>

namespace vel {
namespace {

// Builds a demonstration canvas in code: a band of greetings, a bar and a ring with partial fills,
// a slider and a button. Element and Label create the placed objects, and BuildShowcaseUi adds
// graphics and controls to them. The slider's handler is the link between the parts, pushing each
// new value into both fills and the percentage text. The starting amount is written separately to
// each of them, since the slider is set up without notifying. RegisterShowcaseUi only hands the
// builder over to be run later.
struct Line {
    const char* language;
    const char* text;
};

// One welcome sentence per language, in the game's language order.
constexpr Line kGreetings[] = {
    {"English", "Welcome to Velmora Dash!"},
    {"Russian", "Добро пожаловать в Velmora Dash!"},
    {"French", "Bienvenue dans Velmora Dash !"},
    {"German", "Willkommen bei Velmora Dash!"},
    {"Spanish", "¡Bienvenido a Velmora Dash!"},
    {"Portuguese", "Bem-vindo ao Velmora Dash!"},
    {"Arabic", "مرحبا بك في فيلمورا داش"},
    {"Japanese", "ヴェルモラ・ダッシュへようこそ！"},
    {"Korean", "벨모라 대시에 오신 것을 환영합니다!"},
    {"Chinese", "欢迎来到韦尔莫拉冲刺！"},
    {"Vietnamese", "Chào mừng bạn đến với Velmora Dash!"},
};

// Returns an object that has a RectTransform but no graphic; the caller adds the Image, Text or
// control it needs.
GameObject* Element(const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 size,
                    glm::vec2 pos) {
    GameObject* o = GameObject::Create(name, &parent->transform());
    o->AddComponent<RectTransform>()->Anchor(anchor, size, pos);
    return o;
}

// The label stretches over its parent, so the alignment places the text within the parent's rect.
// It is no raycast target, which leaves presses to the control underneath.
Text* Label(GameObject* parent, const char* text, int size, TextAnchor align) {
    GameObject* o = GameObject::Create("Label", &parent->transform());
    o->AddComponent<RectTransform>()->Stretch();
    Text* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

}  // namespace

// The Scene argument is not used: the root is created without a parent and everything else hangs
// below it.
void BuildShowcaseUi(Scene&) {
    GameObject* root = GameObject::Create("ShowcaseCanvas");
    root->AddComponent<Canvas>()->sortingOrder = 10;

    // Greetings on a dark band across the top, one line per language.
    GameObject* band = Element("Greetings", root, {0.5f, 1.0f}, {460, 11 * 30 + 16}, {0, -10});
    band->AddComponent<Image>()->color = {0.05f, 0.07f, 0.12f, 0.7f};
    // Rows are 30 apart, from -8 for the first to -308 for the eleventh. The band's height of 346
    // is worked out from a literal 11, so adding a greeting means changing that number too.
    for (size_t i = 0; i < std::size(kGreetings); ++i) {
        GameObject* line = Element(kGreetings[i].language, band, {0.5f, 1.0f}, {440, 30},
                                   {0, -8.0f - 30.0f * static_cast<float>(i)});
        Text* t = line->AddComponent<Text>();
        t->text = kGreetings[i].text;
        t->fontSize = 20;
        t->alignment = TextAnchor::MiddleCenter;
        t->raycastTarget = false;
    }

    // A filled bar with a gradient, and a radial fill beside it.
    GameObject* barBack = Element("BarBack", root, {0.5f, 0.0f}, {360, 28}, {-30, 190});
    barBack->AddComponent<Image>()->color = {0, 0, 0, 0.55f};
    GameObject* bar = Element("Bar", barBack, {0.5f, 0.5f}, {352, 20}, {0, 0});
    Image* fill = bar->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->setFillAmount(0.65f);
    auto* g = bar->AddComponent<TintGradient>();
    g->horizontal = true;
    g->bottom = {1.0f, 0.55f, 0.1f, 1};
    g->top = {0.35f, 1.0f, 0.25f, 1};
    // This text is a literal that has to agree with the 0.65 given to the bar, the ring and the
    // slider, because nothing refreshes it until the slider first changes.
    Text* pct = Label(barBack, "65%", 16, TextAnchor::MiddleCenter);
    pct->color = {1, 1, 1, 1};

    GameObject* radial = Element("Radial", root, {0.5f, 0.0f}, {44, 44}, {185, 190});
    Image* ring = radial->AddComponent<Image>();
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->color = {0.3f, 0.8f, 1.0f, 1};
    ring->setFillAmount(0.65f);

    // The slider drives both fills.
    GameObject* sliderObj = Element("SliderFill", root, {0.5f, 0.0f}, {360, 24}, {0, 140});
    sliderObj->AddComponent<Image>()->color = {1, 1, 1, 0.25f};
    Slider* slider = sliderObj->AddComponent<Slider>();
    GameObject* sliderFill = GameObject::Create("Fill", &sliderObj->transform());
    slider->fillRect = sliderFill->AddComponent<RectTransform>();
    slider->fillRect->Stretch();
    sliderFill->AddComponent<Image>()->color = {0.3f, 0.8f, 1.0f, 0.9f};
    // The fill and the handle are not raycast targets, so a press on either is left to the
    // slider's own Image.
    sliderFill->GetComponent<Image>()->raycastTarget = false;
    GameObject* handle = Element("Handle", sliderObj, {0, 0.5f}, {20, 34}, {0, 0});
    // A centred pivot puts the middle of the handle, not its edge, on the value. The x anchor
    // given above is only a start, as the slider rewrites it.
    handle->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    handle->AddComponent<Image>()->raycastTarget = false;
    slider->handleRect = handle->GetComponent<RectTransform>();
    // Set after fillRect and handleRect are assigned, so that this call also places them.
    slider->setValue(0.65f, false);
    // The handler keeps plain pointers to the fill, the ring and the text, so these must live as
    // long as the slider can still report changes.
    slider->onValueChanged.AddListener([fill, ring, pct](float v) {
        fill->setFillAmount(v);
        ring->setFillAmount(v);
        // Adding 0.5 before the floor rounds to the nearest percent: 0.654 shows 65% and 0.656
        // shows 66%.
        pct->text = std::to_string(static_cast<int>(std::floor(v * 100 + 0.5f))) + "%";
    });

    // A button that pulses when pressed.
    GameObject* buttonObj = Element("ButtonPulse", root, {0.5f, 0.0f}, {220, 64}, {0, 60});
    buttonObj->AddComponent<Image>()->color = {0.98f, 0.75f, 0.15f, 1};
    Button* button = buttonObj->AddComponent<Button>();
    // The markup colours only the word; the arrow takes the caption's own colour, set below.
    Text* caption = Label(buttonObj, "<color=white>PLAY</color> ▶", 28, TextAnchor::MiddleCenter);
    caption->bold = true;
    caption->color = {0.2f, 0.1f, 0.0f, 1};
    button->onClick.AddListener([buttonObj] {
        // Ends a pulse that is still running, so quick clicks do not pile several scale tweens on
        // one object.
        Tween::Cancel(buttonObj, true);
        Tween::Pulse(buttonObj, 1.15f, 0.3f).ease(Ease::OutQuad).unscaled();
    });
}

void RegisterShowcaseUi() {
    AddShowcaseExtra(BuildShowcaseUi);
}

}  // namespace vel
