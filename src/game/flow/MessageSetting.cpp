// MessageSetting: rows in, settings out.
#include "game/flow/MessageSetting.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/MessageControls.hpp"
#include "game/flow/MessageListLanguage.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/flow/RelaxedPace.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/runner/SwipeInput.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Browser.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace vel {
namespace {

// Shows the settings held in Modules and writes the player's changes straight back there.
// StartShowMessage fills labels, values and slider; after that a toggle changes its Modules field,
// applies it where something must react now, saves, and redraws the rows through ShowValues. The
// language and controls rows open a panel over the dialog, and Update leaves the back key to that
// panel while it is open. gInstance points to the dialog that woke last and is null once that one
// is destroyed.
MessageSetting* gInstance = nullptr;

// Accepts a null text, so a layout may leave a row out. An empty font name keeps the font the text
// already has. Best fit may shrink the text to half its design size but not below 8: size 30 may
// go down to 15, size 12 only to 8.
void Put(vel::Text* t, const std::vector<std::string>& key) {
    if (!t) return;
    const FontName font = AllLanguages::FontA();
    if (!font.empty()) t->font = font;
    t->text = AllLanguages::Get(key);
    t->bestFit = true;
    t->minFontSize = std::max(8, t->fontSize / 2);
}

// Only 1 counts as on. The on/off toggles below follow the same rule, so any other stored value
// reads as off and the next tap makes it 1.
const std::vector<std::string>& OnOff(int value) {
    return value == 1 ? AllLanguages::menuOn : AllLanguages::menuOff;
}

}  // namespace

MessageSetting::MessageSetting() {
    RegisterCall("StartShowMessage", &MessageSetting::StartShowMessage);
    RegisterCall("ButtonLanguageClick", &MessageSetting::ButtonLanguageClick);
    RegisterCall("ButtonVolumeBGClick", &MessageSetting::ButtonVolumeBGClick);
    RegisterCall("ButtonVolumeATClick", &MessageSetting::ButtonVolumeATClick);
    RegisterCall("ButtonReducedEffects", &MessageSetting::ButtonReducedEffects);
    RegisterCall("SliderSensitivity", &MessageSetting::SliderSensitivity);
    RegisterCall("ButtonCountryEnemy", &MessageSetting::ButtonCountryEnemy);
    RegisterCall("ButtonCurvedWorld", &MessageSetting::ButtonCurvedWorld);
    RegisterCall("ButtonCloseMessage", &MessageSetting::ButtonCloseMessage);
    RegisterCall("ButtonPrivacyPolicy", &MessageSetting::ButtonPrivacyPolicy);
    RegisterCall("ButtonQuitGame", &MessageSetting::ButtonQuitGame);
    RegisterCall("ButtonControlsClick", &MessageSetting::ButtonControlsClick);
    RegisterCall("ButtonRelaxedClick", &MessageSetting::ButtonRelaxedClick);
}

MessageSetting* MessageSetting::instance() {
    return gInstance;
}

// The listener drops the value it is given, since SliderSensitivity reads the slider itself and
// can thus also be called by its registered name.
void MessageSetting::Awake() {
    gInstance = this;
    if (sliderSensitivity)
        sliderSensitivity->onValueChanged.AddListener([this](float) { SliderSensitivity(); });
}

// The list holds the addresses of the fields, so the loop overwrites the pointers themselves. A
// new widget field needs an entry here or a line below, or it is left out of the remapping when
// the dialog is cloned.
void MessageSetting::RemapReferences(const vel::CloneMap& map) {
    for (vel::Text** t :
         {&valueLanguage,  &valueVolumeBG,     &valueVolumeAT,    &valueReducedEffect,
          &valueSkyEffect, &valueCountryEnemy, &valueCurvedWorld, &textTitle,
          &textLanguage,   &textBGMusic,       &textAGMusic,      &textLevelEffect,
          &textSkyEffect,  &textSensitivity,   &textCompetitor,   &textCurvedWorld,
          &textPrivacy,    &textQuit,          &valueRelaxed,     &textControls,
          &textRelaxed})
        *t = map.Map(*t);
    iconFlag = map.Map(iconFlag);
    sliderSensitivity = map.Map(sliderSensitivity);
    listLanguages = map.Map(listLanguages);
    curvedWorld = map.Map(curvedWorld);
    controlsBox = map.Map(controlsBox);
}

void MessageSetting::OnDestroy() {
    // The test keeps an older dialog, destroyed late, from clearing the pointer after a newer one
    // has taken it in Awake.
    if (gInstance == this) gInstance = nullptr;
}

// Remembered so that Update ignores a back press in the frame the dialog opens; the press that led
// here must not close it again.
void MessageSetting::OnEnable() {
    openedFrame_ = vel::Time::frameCount();
}

void MessageSetting::Update() {
    // The back key closes the picker first when it is open over the dialog.
    if (!vel::Input::backPressed() || openedFrame_ == vel::Time::frameCount()) return;
    if (listLanguages && listLanguages->activeInHierarchy()) return;
    // The panel may have closed itself on this same press earlier in the frame. It is then no
    // longer active, and without the second test one press would close both the panel and this
    // dialog.
    if ((controlsBox && controlsBox->activeInHierarchy()) || MessageControls::TookBackThisFrame())
        return;
    ButtonCloseMessage();
}

void MessageSetting::StartShowMessage() {
    Put(textTitle, AllLanguages::menuSetting);
    Put(textLanguage, AllLanguages::menuLanguage);
    Put(textBGMusic, AllLanguages::menuBGMusic);
    Put(textAGMusic, AllLanguages::menuActionSound);
    Put(textLevelEffect, AllLanguages::menuLevelEffect);
    Put(textSkyEffect, AllLanguages::menuSkyEffect);
    Put(textSensitivity, AllLanguages::menuSensitivity);
    Put(textCompetitor, AllLanguages::menuCompititor);
    Put(textCurvedWorld, AllLanguages::menuCurvedWorld);
    Put(textPrivacy, AllLanguages::menuPrivacyPolicy);
    Put(textQuit, AllLanguages::menuQuitGame);
    Put(textControls, AllLanguages::menuControls);
    Put(textRelaxed, AllLanguages::menuRelaxed);
    ShowValues();
    if (sliderSensitivity) {
        // Setting the slider can fire onValueChanged, and the listener would then write the
        // settings and save them as if the player had moved it. While the flag is up
        // SliderSensitivity returns at once. The slider runs from 0 to 1, so a stored 75 becomes
        // 0.75.
        filling_ = true;
        sliderSensitivity->setValue(static_cast<float>(Modules::valueSensitivity) / 100.0f);
        filling_ = false;
    }
}

// Redraws the value rows from Modules alone, so a handler has to change its field before calling
// this. The slider is not touched here; StartShowMessage sets it.
void MessageSetting::ShowValues() {
    if (iconFlag) iconFlag->sprite = AllLanguages::Flag(Modules::indexLanguage);
    if (valueLanguage) {
        // The language code is plain text and not an entry of the language table, so it cannot go
        // through Put and gets its font here.
        valueLanguage->text = AllLanguages::CodeOf(Modules::indexLanguage);
        const FontName font = AllLanguages::FontA();
        if (!font.empty()) valueLanguage->font = font;
    }
    Put(valueVolumeBG, OnOff(Modules::volumeBackground));
    Put(valueVolumeAT, OnOff(Modules::volumeAction));
    // The number tells how far effects are cut back, so the scale runs downwards: 2 is low, 1 is
    // medium and anything else is high.
    Put(valueReducedEffect, Modules::reducedEffect == 2   ? AllLanguages::menuLow
                            : Modules::reducedEffect == 1 ? AllLanguages::menuMedium
                                                          : AllLanguages::menuHigh);
    Put(valueSkyEffect, OnOff(Modules::skyEffect));
    Put(valueCountryEnemy,
        Modules::countryEnemy == 1 ? AllLanguages::menuCountry : AllLanguages::menuFriend);
    Put(valueCurvedWorld, OnOff(Modules::curvedWorld));
    Put(valueRelaxed, OnOff(Modules::relaxedPace));
}

void MessageSetting::ButtonLanguageClick() {
    DialogPanel::ButtonSound();
    if (!listLanguages) return;
    DialogPanel::Open(listLanguages);
    if (auto* picker = listLanguages->GetComponent<MessageListLanguage>())
        picker->StartShowMessage();
}

void MessageSetting::ButtonVolumeBGClick() {
    Modules::volumeBackground = Modules::volumeBackground == 1 ? 0 : 1;
    ShowValues();
    // The menu music starts again where the menu plays it, at the new volume; it keeps
    // playing, unheard, while music is off.
    if (PageMainGame* page = PageMainGame::instance())
        Modules::PlayAudioClipLoop(Modules::audioBackgrond, &page->gameObject());
    Modules::ApplyMixer();
    Modules::SaveSettingValue();
    DialogPanel::ButtonSound();
}

void MessageSetting::ButtonVolumeATClick() {
    Modules::volumeAction = Modules::volumeAction == 1 ? 0 : 1;
    ShowValues();
    Modules::ApplyMixer();
    Modules::SaveSettingValue();
    DialogPanel::ButtonSound();  // silent when sounds were just turned off
}

void MessageSetting::ButtonReducedEffects() {
    // Each tap goes one step up and wraps round: low (2), medium (1), high (0), then low again.
    Modules::reducedEffect = Modules::reducedEffect == 2 ? 1 : Modules::reducedEffect == 1 ? 0 : 2;
    Modules::ApplyEffectsLevel();
    ShowValues();
    Modules::SaveSettingValue();
    DialogPanel::ButtonSound();
}

void MessageSetting::SliderSensitivity() {
    if (filling_ || !sliderSensitivity) return;
    // Stored as a whole percentage, rounded to the nearest: 0.456 becomes 46, where a plain cast
    // would give 45. The swipe input is told after the field has changed; with no instance the
    // value is just saved.
    Modules::valueSensitivity = static_cast<int>(std::lround(sliderSensitivity->value() * 100.0f));
    if (auto* swipe = SwipeInput::instance()) swipe->UpdateValueSensitivity();
    Modules::SaveSettingValue();
}

void MessageSetting::ButtonCountryEnemy() {
    // Unlike the sound and effects rows, this one applies nothing on the spot: the choice is only
    // shown and saved.
    Modules::countryEnemy = Modules::countryEnemy == 0 ? 1 : 0;
    ShowValues();
    Modules::SaveSettingValue();
    DialogPanel::ButtonSound();
}

void MessageSetting::ButtonCurvedWorld() {
    Modules::curvedWorld = Modules::curvedWorld == 1 ? 0 : 1;
    if (curvedWorld) curvedWorld->SetActive(Modules::curvedWorld == 1);
    ShowValues();
    Modules::SaveSettingValue();
    DialogPanel::ButtonSound();
}

// Nothing is saved on closing, because the handlers that write a Modules field have already saved
// it.
void MessageSetting::ButtonCloseMessage() {
    DialogPanel::ButtonSound();
    DialogPanel::Close(&gameObject());
}

void MessageSetting::ButtonPrivacyPolicy() {
    DialogPanel::ButtonSound();
    vel::Browser::Open(vel::Settings::Get().linkPrivacy);
}

void MessageSetting::ButtonControlsClick() {
    DialogPanel::ButtonSound();
    // The panel stays null until its layout is loaded; until then a tap only makes the sound.
    if (!controlsBox) return;
    DialogPanel::Open(controlsBox);
    if (auto* panel = controlsBox->GetComponent<MessageControls>()) panel->StartShowMessage();
}

void MessageSetting::ButtonRelaxedClick() {
    // The toggle owns this change, so the handler neither writes the field nor saves it.
    // ShowValues has to follow, or the row would show the old state.
    RelaxedPace::Toggle();
    ShowValues();
    DialogPanel::ButtonSound();
}

void MessageSetting::ButtonQuitGame() {
    DialogPanel::ButtonSound();
    // The quit is queued with the input and not carried out here, so this handler returns normally
    // first.
    vel::Input::QueueQuit();
}

}  // namespace vel
