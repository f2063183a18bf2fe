// Scene-file readers for the UI components.
#include "platform/ui/UiComponents.hpp"

#include "platform/core/ComponentFields.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Toggle.hpp"

#include <map>

namespace vel {
namespace {

// Colour and hit-testing of every drawn element.
const Fields<Graphic>& GraphicFields() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // Image and Text both list it first, which gives them the same two keys.
    static const Fields<Graphic> fields(&Graphic::color, "color", &Graphic::raycastTarget,
                                        "raycastTarget");
    return fields;
}

// The words a scene file may give for "fill"; "radial" stands for Radial360, the one radial method
// listed here.
const std::map<std::string, Image::FillMethod> kFillMethods{
    {"horizontal", Image::FillMethod::Horizontal},
    {"vertical", Image::FillMethod::Vertical},
    {"radial", Image::FillMethod::Radial360}};

// A word leaves out the part that is centred: "upper" is UpperCenter and "left" is MiddleLeft, so
// "center" alone is the middle of both axes.
const std::map<std::string, TextAnchor> kAlignments{
    {"upperLeft", TextAnchor::UpperLeft},   {"upper", TextAnchor::UpperCenter},
    {"upperRight", TextAnchor::UpperRight}, {"left", TextAnchor::MiddleLeft},
    {"center", TextAnchor::MiddleCenter},   {"right", TextAnchor::MiddleRight},
    {"lowerLeft", TextAnchor::LowerLeft},   {"lower", TextAnchor::LowerCenter},
    {"lowerRight", TextAnchor::LowerRight}};

// The fill fields count only on a filled image ("fill" names its method).
template <class V>
Field<Image> FillField(const char* key, V Image::*member) {
    // The lambda keeps the key pointer, not a copy of the text, so pass a string literal or other
    // text that outlives the registered field.
    return Custom<Image>(key, [key, member](Image& c, const FieldReader& r) {
        // Without "fill" the key is skipped and the member keeps its value, even when the file
        // gives one.
        if (r.Has("fill")) fields::Read(r, key, c.*member);
    });
}

}  // namespace

void RegisterUiComponents() {
    // "Canvas" is registered first below and stands for the whole set, so a second call does
    // nothing. Keep this test in step with that name.
    if (ComponentTypes::Has("Canvas")) return;
    ComponentTypes::Register<Canvas>(
        "Canvas", Fields<Canvas>(&Canvas::sortingOrder, "sortingOrder",
                                 &Canvas::referenceResolution, "referenceResolution"));
    ComponentTypes::Register<CanvasGroup>(
        "CanvasGroup",
        Fields<CanvasGroup>(&CanvasGroup::alpha, "alpha", &CanvasGroup::interactable,
                            "interactable", &CanvasGroup::blocksRaycasts, "blocksRaycasts"));
    ComponentTypes::Register<RectTransform>(
        "RectTransform",
        Fields<RectTransform>(
            &RectTransform::anchorMin, "anchorMin", &RectTransform::anchorMax, "anchorMax",
            &RectTransform::pivot, "pivot", &RectTransform::anchoredPosition, "anchoredPosition",
            Custom<RectTransform>("sizeDelta", [](RectTransform& c, const FieldReader& r) {
                // Stretched rects default to no extra size; point-anchored ones need a size.
                const bool stretched = c.anchorMin != c.anchorMax;
                // The default is worked out from the anchors as they stand when this runs, so they
                // are listed ahead of it. One differing axis counts as stretched: anchors (0, 0.5)
                // to (1, 0.5) give a default of (0, 0), so such a rect must state its height
                // itself.
                c.sizeDelta = r.Vec2("sizeDelta", stretched ? glm::vec2(0.0f) : c.sizeDelta);
            })));
    ComponentTypes::Register<Image>(
        "Image",
        Fields<Image>(GraphicFields(),
                      Custom<Image>("fill",
                                    [](Image& c, const FieldReader& r) {
                                        if (!r.Has("fill")) return;
                                        // Naming a method is what makes the image filled; an image
                                        // without the key keeps its type.
                                        c.type = Image::Type::Filled;
                                        c.fillMethod =
                                            fields::Choice(r, "fill", c.fillMethod, kFillMethods);
                                    }),
                      FillField("fillOrigin", &Image::fillOrigin),
                      FillField("fillClockwise", &Image::fillClockwise),
                      Property<Image>("fillAmount", &Image::fillAmount, &Image::setFillAmount),
                      &Image::skin, "skin", &Image::sliceScale, "sliceScale"));
    ComponentTypes::Register<Text>(
        "Text", Fields<Text>(GraphicFields(), &Text::text, "text", &Text::font, "font", &Text::bold,
                             "bold", &Text::fontSize, "fontSize", &Text::lineSpacing, "lineSpacing",
                             &Text::richText, "richText",
                             Custom<Text>("alignment",
                                          [](Text& c, const FieldReader& r) {
                                              // A missing key gives the centre whatever the
                                              // component held before, unlike "fill", whose
                                              // default is the component's current method.
                                              c.alignment = fields::Choice(r, "alignment",
                                                                           TextAnchor::MiddleCenter,
                                                                           kAlignments);
                                          }),
                             Custom<Text>("wrap",
                                          [](Text& c, const FieldReader& r) {
                                              // The file holds a plain yes or no for the
                                              // horizontal direction: missing or true selects
                                              // Wrap, false selects Overflow.
                                              c.horizontalOverflow = r.Bool("wrap", true)
                                                                         ? Text::Overflow::Wrap
                                                                         : Text::Overflow::Overflow;
                                          }),
                             &Text::bestFit, "bestFit", &Text::minFontSize, "minFontSize"));
    ComponentTypes::Register<Button>("Button",
                                     Fields<Button>(&Button::interactable, "interactable"));
    ComponentTypes::Register<Toggle>(
        "Toggle", Fields<Toggle>(&Toggle::interactable, "interactable", &Toggle::graphic, "graphic",
                                 Custom<Toggle>("isOn", [](Toggle& c, const FieldReader& r) {
                                     // A toggle that does not state "isOn" is set to on. The value
                                     // goes through setIsOn rather than straight into a field.
                                     c.setIsOn(r.Bool("isOn", true), false);
                                 })));
    ComponentTypes::Register<Slider>(
        "Slider",
        Fields<Slider>(&Slider::interactable, "interactable", &Slider::minValue, "minValue",
                       &Slider::maxValue, "maxValue", &Slider::wholeNumbers, "wholeNumbers",
                       &Slider::fillRect, "fillRect", &Slider::handleRect, "handleRect",
                       Custom<Slider>("value", [](Slider& c, const FieldReader& r) {
                           // The default is the slider's own minValue, so the limits are listed
                           // first: with a minValue of 10 and no "value" key, setValue gets 10.
                           c.setValue(r.Float("value", c.minValue), false);
                       })));
    ComponentTypes::Register<TintGradient>(
        "TintGradient", Fields<TintGradient>(&TintGradient::top, "top", &TintGradient::bottom,
                                             "bottom", &TintGradient::horizontal, "horizontal"));
}

}  // namespace vel
