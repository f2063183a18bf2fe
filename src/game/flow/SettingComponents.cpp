// Scene-file readers of the settings dialog, the language picker and the texts that
// follow the language (data/ui/settings.json and every page's TextLang).
//
// TextLang: "key" (a language-table key), "bodyFont" (the second font), "upper".
// MessageSetting: its rows' texts, flag, slider, picker and curved-world object as "@path".
// MessageListLanguage: "textTitle", "listArea" (holding the template row "Item"),
// "rowSpacing". ButtonLanguage: "index".
#include "game/flow/DailyRunPage.hpp"
#include "game/flow/FlowComponents.hpp"
#include "game/flow/MessageControls.hpp"
#include "game/flow/MessageListLanguage.hpp"
#include "game/flow/MessageSetting.hpp"
#include "game/flow/RelaxedPace.hpp"
#include "game/flow/SettingPages.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/localization/TextLang.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

void RegisterSettingComponents() {
    using vel::ComponentTypes;
    using vel::FieldReader;
    ComponentTypes::Register<TextLang>(
        "TextLang",
        vel::Fields<TextLang>(
            vel::Custom<TextLang>(
                "key",
                [](TextLang& c, const FieldReader& r) {
                    c.key = r.String("key");
                    // The table is read before any scene; a key it lacks is
                    // a typo in the layout.
                    if (AllLanguages::loaded() && !AllLanguages::Find(c.key))
                        r.Fail("key", "\"" + c.key + "\" is not a text key of the language table");
                }),
            &TextLang::bodyFont, "bodyFont", &TextLang::upper, "upper", &TextLang::fill, "fill"));
    ComponentTypes::Register<MessageSetting>(
        "MessageSetting",
        vel::Fields<MessageSetting>(
            &MessageSetting::valueLanguage, "valueLanguage", &MessageSetting::valueVolumeBG,
            "valueVolumeBG", &MessageSetting::valueVolumeAT, "valueVolumeAT",
            &MessageSetting::valueReducedEffect, "valueReducedEffect",
            &MessageSetting::valueSkyEffect, "valueSkyEffect", &MessageSetting::valueCountryEnemy,
            "valueCountryEnemy", &MessageSetting::valueCurvedWorld, "valueCurvedWorld",
            &MessageSetting::iconFlag, "iconFlag", &MessageSetting::sliderSensitivity,
            "sliderSensitivity", &MessageSetting::listLanguages, "listLanguages",
            &MessageSetting::curvedWorld, "curvedWorld", &MessageSetting::textTitle, "textTitle",
            &MessageSetting::textLanguage, "textLanguage", &MessageSetting::textBGMusic,
            "textBGMusic", &MessageSetting::textAGMusic, "textAGMusic",
            &MessageSetting::textLevelEffect, "textLevelEffect", &MessageSetting::textSkyEffect,
            "textSkyEffect", &MessageSetting::textSensitivity, "textSensitivity",
            &MessageSetting::textCompetitor, "textCompetitor", &MessageSetting::textCurvedWorld,
            "textCurvedWorld", &MessageSetting::textPrivacy, "textPrivacy",
            &MessageSetting::textQuit, "textQuit", &MessageSetting::valueRelaxed, "valueRelaxed",
            &MessageSetting::textControls, "textControls", &MessageSetting::textRelaxed,
            "textRelaxed"));
    ComponentTypes::Register<MessageListLanguage>(
        "MessageListLanguage",
        vel::Fields<MessageListLanguage>(&MessageListLanguage::textTitle, "textTitle",
                                         &MessageListLanguage::listArea, "listArea",
                                         &MessageListLanguage::rowSpacing, "rowSpacing"));
    ComponentTypes::Register<ButtonLanguage>(
        "ButtonLanguage", vel::Fields<ButtonLanguage>(&ButtonLanguage::index, "index"));
    ComponentTypes::Register<SettingPages>(
        "SettingPages",
        vel::Fields<SettingPages>(&SettingPages::file, "file", &SettingPages::sortingOrder,
                                  "sortingOrder", &SettingPages::controlsFile, "controlsFile"));
    ComponentTypes::Register<MessageControls>("MessageControls", nullptr);
    ComponentTypes::Register<RelaxedNotice>(
        "RelaxedNotice", vel::Fields<RelaxedNotice>(&RelaxedNotice::textNotice, "textNotice",
                                                    &RelaxedNotice::timeShow, "timeShow"));
    ComponentTypes::Register<CurvedWorldEffect>("CurvedWorldEffect", nullptr);
    ComponentTypes::Register<DailyRunPage>(
        "DailyRunPage", vel::Fields<DailyRunPage>(&DailyRunPage::file, "file",
                                                  &DailyRunPage::sortingOrder, "sortingOrder"));
}

}  // namespace vel
