// Scene-file readers of the settings dialog, the language picker and the texts that
// follow the language (data/ui/settings.json and every page's TextLang).
//
// TextLang: "key" (a language-table key), "bodyFont" (the second font), "upper".
// MessageSetting: its rows' texts, flag, slider, picker and curved-world object as "@path".
// MessageListLanguage: "textTitle", "listArea" (holding the template row "Item"),
// "rowSpacing". ButtonLanguage: "index".
#include "game/flow/FlowComponents.hpp"
#include "game/flow/DailyRunPage.hpp"
#include "game/flow/MessageListLanguage.hpp"
#include "game/flow/MessageSetting.hpp"
#include "game/flow/SettingPages.hpp"
#include "game/flow/MessageControls.hpp"
#include "game/flow/RelaxedPace.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/localization/TextLang.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Ties the component names used in scene files to C++ types, each with a reader that copies the
// file's fields into a component. Plain values are read with the member's current value as the
// fallback, so the defaults set in the class apply when a field is absent. Links to other parts of
// the scene go through Component for a typed component and through Object for a whole game object.
// The registration has to come before any scene that names these types is read.
void RegisterSettingComponents() {
    using vel::ComponentTypes;
    using vel::FieldReader;
    ComponentTypes::Register<TextLang>("TextLang", [](TextLang& c, const FieldReader& r) {
        // The one field of this reader without a fallback. The check that follows is skipped while
        // the language table is not loaded, and then a wrong key passes unnoticed.
        c.key = r.String("key");
        // The table is read before any scene; a key it lacks is a typo in the layout.
        if (AllLanguages::loaded() && !AllLanguages::Find(c.key))
            r.Fail("key", "\"" + c.key + "\" is not a text key of the language table");
        c.bodyFont = r.Bool("bodyFont", c.bodyFont);
        c.upper = r.Bool("upper", c.upper);
        c.fill = r.String("fill", c.fill);
    });
    ComponentTypes::Register<MessageSetting>(
        "MessageSetting", [](MessageSetting& c, const FieldReader& r) {
            // The member is handed over itself, so its declared type decides which component is
            // looked for. The quoted names are the scene file's side of the link: renaming one
            // means changing the layout too.
            r.Component("valueLanguage", c.valueLanguage);
            r.Component("valueVolumeBG", c.valueVolumeBG);
            r.Component("valueVolumeAT", c.valueVolumeAT);
            r.Component("valueReducedEffect", c.valueReducedEffect);
            r.Component("valueSkyEffect", c.valueSkyEffect);
            r.Component("valueCountryEnemy", c.valueCountryEnemy);
            r.Component("valueCurvedWorld", c.valueCurvedWorld);
            r.Component("iconFlag", c.iconFlag);
            r.Component("sliderSensitivity", c.sliderSensitivity);
            // Object delivers the found game object through a callback. The lambda holds the
            // component by reference, so the component must still exist at the same address when
            // the callback runs.
            r.Object("listLanguages", [&c](vel::GameObject* g) { c.listLanguages = g; });
            r.Object("curvedWorld", [&c](vel::GameObject* g) { c.curvedWorld = g; });
            r.Component("textTitle", c.textTitle);
            r.Component("textLanguage", c.textLanguage);
            r.Component("textBGMusic", c.textBGMusic);
            r.Component("textAGMusic", c.textAGMusic);
            r.Component("textLevelEffect", c.textLevelEffect);
            r.Component("textSkyEffect", c.textSkyEffect);
            r.Component("textSensitivity", c.textSensitivity);
            r.Component("textCompetitor", c.textCompetitor);
            r.Component("textCurvedWorld", c.textCurvedWorld);
            r.Component("textPrivacy", c.textPrivacy);
            r.Component("textQuit", c.textQuit);
            r.Component("valueRelaxed", c.valueRelaxed);
            r.Component("textControls", c.textControls);
            r.Component("textRelaxed", c.textRelaxed);
        });
    ComponentTypes::Register<MessageListLanguage>(
        "MessageListLanguage", [](MessageListLanguage& c, const FieldReader& r) {
            r.Component("textTitle", c.textTitle);
            r.Object("listArea", [&c](vel::GameObject* g) { c.listArea = g; });
            // A layout without this field keeps the spacing the class starts with; the two links
            // above have no such fallback.
            c.rowSpacing = r.Float("rowSpacing", c.rowSpacing);
        });
    // Each button in a layout can carry its own number; one that gives none keeps the class
    // default.
    ComponentTypes::Register<ButtonLanguage>(
        "ButtonLanguage",
        [](ButtonLanguage& c, const FieldReader& r) { c.index = r.Int("index", c.index); });
    ComponentTypes::Register<SettingPages>(
        "SettingPages", [](SettingPages& c, const FieldReader& r) {
            // File names and the sorting order are plain values here, so a layout can override one
            // of the three and leave the others at their defaults.
            c.file = r.String("file", c.file);
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
            c.controlsFile = r.String("controlsFile", c.controlsFile);
        });
    // With no reader the type can be named in a scene, but no field is copied into it from there.
    ComponentTypes::Register<MessageControls>("MessageControls", nullptr);
    ComponentTypes::Register<RelaxedNotice>(
        "RelaxedNotice", [](RelaxedNotice& c, const FieldReader& r) {
            // The text is a link to a component in the scene, while the time below is a plain
            // number with a default.
            r.Component("textNotice", c.textNotice);
            c.timeShow = r.Float("timeShow", c.timeShow);
        });
    // Also registered without a reader, so this function copies no settings into it.
    ComponentTypes::Register<CurvedWorldEffect>("CurvedWorldEffect", nullptr);
    ComponentTypes::Register<DailyRunPage>(
        "DailyRunPage", [](DailyRunPage& c, const FieldReader& r) {
            c.file = r.String("file", c.file);
            c.sortingOrder = r.Int("sortingOrder", c.sortingOrder);
        });
}

}  // namespace vel
