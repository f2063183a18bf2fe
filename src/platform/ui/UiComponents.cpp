// Scene-file readers for the UI components.
#include "platform/ui/UiComponents.hpp"

#include "platform/core/SceneData.hpp"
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

template <class E>
E Choice(const FieldReader& r, const char* key, E def, const std::map<std::string, E>& names) {
    if (!r.Has(key)) return def;
    const std::string v = r.String(key);
    auto it = names.find(v);
    if (it == names.end()) {
        std::string all;
        for (auto& [n, _] : names) all += (all.empty() ? "" : ", ") + n;
        r.Fail(key, "unknown value \"" + v + "\" (expected one of " + all + ")");
    }
    return it->second;
}

void ReadGraphic(Graphic& g, const FieldReader& r) {
    g.color = r.Color("color", g.color);
    g.raycastTarget = r.Bool("raycastTarget", g.raycastTarget);
}

}  // namespace

void RegisterUiComponents() {
    if (ComponentTypes::Has("Canvas")) return;
    ComponentTypes::Register<Canvas>("Canvas", [](Canvas& c, const FieldReader& r) {
        c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        c.referenceResolution = r.Vec2("referenceResolution", c.referenceResolution);
    });
    ComponentTypes::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& c, const FieldReader& r) {
        c.alpha = r.Float("alpha", c.alpha);
        c.interactable = r.Bool("interactable", c.interactable);
        c.blocksRaycasts = r.Bool("blocksRaycasts", c.blocksRaycasts);
    });
    ComponentTypes::Register<RectTransform>("RectTransform", [](RectTransform& c, const FieldReader& r) {
        c.anchorMin = r.Vec2("anchorMin", c.anchorMin);
        c.anchorMax = r.Vec2("anchorMax", c.anchorMax);
        c.pivot = r.Vec2("pivot", c.pivot);
        c.anchoredPosition = r.Vec2("anchoredPosition", c.anchoredPosition);
        // Stretched rects default to no extra size; point-anchored ones need a size.
        const bool stretched = c.anchorMin != c.anchorMax;
        c.sizeDelta = r.Vec2("sizeDelta", stretched ? glm::vec2(0.0f) : c.sizeDelta);
    });
    ComponentTypes::Register<Image>("Image", [](Image& c, const FieldReader& r) {
        ReadGraphic(c, r);
        if (r.Has("fill")) {
            c.type = Image::Type::Filled;
            c.fillMethod = Choice<Image::FillMethod>(r, "fill", c.fillMethod,
                                                     {{"horizontal", Image::FillMethod::Horizontal},
                                                      {"vertical", Image::FillMethod::Vertical},
                                                      {"radial", Image::FillMethod::Radial360}});
            c.fillOrigin = r.Int("fillOrigin", c.fillOrigin);
            c.fillClockwise = r.Bool("fillClockwise", c.fillClockwise);
        }
        c.setFillAmount(r.Float("fillAmount", 1.0f));
        c.skin = r.String("skin", c.skin);
        c.sliceScale = r.Float("sliceScale", c.sliceScale);
    });
    ComponentTypes::Register<Text>("Text", [](Text& c, const FieldReader& r) {
        ReadGraphic(c, r);
        c.text = r.String("text", c.text);
        c.font = r.String("font", c.font);
        c.bold = r.Bool("bold", c.bold);
        c.fontSize = r.Int("fontSize", c.fontSize);
        c.lineSpacing = r.Float("lineSpacing", c.lineSpacing);
        c.richText = r.Bool("richText", c.richText);
        c.alignment = Choice<TextAnchor>(r, "alignment", TextAnchor::MiddleCenter,
                                         {{"upperLeft", TextAnchor::UpperLeft},
                                          {"upper", TextAnchor::UpperCenter},
                                          {"upperRight", TextAnchor::UpperRight},
                                          {"left", TextAnchor::MiddleLeft},
                                          {"center", TextAnchor::MiddleCenter},
                                          {"right", TextAnchor::MiddleRight},
                                          {"lowerLeft", TextAnchor::LowerLeft},
                                          {"lower", TextAnchor::LowerCenter},
                                          {"lowerRight", TextAnchor::LowerRight}});
        c.horizontalOverflow = r.Bool("wrap", true) ? Text::Overflow::Wrap : Text::Overflow::Overflow;
        c.bestFit = r.Bool("bestFit", c.bestFit);
        c.minFontSize = r.Int("minFontSize", c.minFontSize);
    });
    ComponentTypes::Register<Button>("Button", [](Button& c, const FieldReader& r) {
        c.interactable = r.Bool("interactable", c.interactable);
    });
    ComponentTypes::Register<Toggle>("Toggle", [](Toggle& c, const FieldReader& r) {
        c.interactable = r.Bool("interactable", c.interactable);
        r.Component("graphic", c.graphic);
        c.setIsOn(r.Bool("isOn", true), false);
    });
    ComponentTypes::Register<Slider>("Slider", [](Slider& c, const FieldReader& r) {
        c.interactable = r.Bool("interactable", c.interactable);
        c.minValue = r.Float("minValue", c.minValue);
        c.maxValue = r.Float("maxValue", c.maxValue);
        c.wholeNumbers = r.Bool("wholeNumbers", c.wholeNumbers);
        r.Component("fillRect", c.fillRect);
        r.Component("handleRect", c.handleRect);
        c.setValue(r.Float("value", c.minValue), false);
    });
    ComponentTypes::Register<Gradient>("Gradient", [](Gradient& c, const FieldReader& r) {
        c.top = r.Color("top", c.top);
        c.bottom = r.Color("bottom", c.bottom);
        c.horizontal = r.Bool("horizontal", c.horizontal);
    });
}

}  // namespace vel
