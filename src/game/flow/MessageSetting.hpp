// MessageSetting: the settings dialog — language, music, game sounds, level of effects,
// sky effects, swipe sensitivity, rivals' source, curved world, privacy policy, quit.
// Every change is applied and saved at once; the dialog keeps no state of its own.
#pragma once

#include "platform/core/Component.hpp"

namespace vel {

class GameObject;
class Image;
class Slider;
class Text;

class MessageSetting : public vel::Behaviour<MessageSetting> {
  public:
    MessageSetting();

    // Values shown on the rows.
    vel::Text* valueLanguage = nullptr;
    vel::Text* valueVolumeBG = nullptr;
    vel::Text* valueVolumeAT = nullptr;
    vel::Text* valueReducedEffect = nullptr;
    vel::Text* valueSkyEffect = nullptr;
    vel::Text* valueCountryEnemy = nullptr;
    vel::Text* valueCurvedWorld = nullptr;
    vel::Image* iconFlag = nullptr;
    vel::Slider* sliderSensitivity = nullptr;  // 0..1
    vel::GameObject* listLanguages = nullptr;  // the language picker
    vel::GameObject* curvedWorld = nullptr;    // the curved-world display effect
    // Row labels.
    vel::Text* textTitle = nullptr;
    vel::Text* textLanguage = nullptr;
    vel::Text* textBGMusic = nullptr;
    vel::Text* textAGMusic = nullptr;
    vel::Text* textLevelEffect = nullptr;
    vel::Text* textSkyEffect = nullptr;
    vel::Text* textSensitivity = nullptr;
    vel::Text* textCompetitor = nullptr;
    vel::Text* textCurvedWorld = nullptr;
    vel::Text* textPrivacy = nullptr;
    vel::Text* textQuit = nullptr;
    // The relaxed-pace row and the row that opens the controls panel.
    vel::Text* valueRelaxed = nullptr;
    vel::Text* textControls = nullptr;
    vel::Text* textRelaxed = nullptr;
    vel::GameObject* controlsBox = nullptr;  // set when the panel's layout is loaded

    static MessageSetting* instance();

    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const vel::CloneMap& map) override;
    void OnEnable() override;
    void Update() override;

    void StartShowMessage();
    void ButtonLanguageClick();
    void ButtonVolumeBGClick();
    void ButtonVolumeATClick();
    void ButtonReducedEffects();
    void SliderSensitivity();
    void ButtonCountryEnemy();
    void ButtonCurvedWorld();
    void ButtonCloseMessage();
    void ButtonPrivacyPolicy();
    void ButtonQuitGame();
    void ButtonControlsClick();
    void ButtonRelaxedClick();

  private:
    void ShowValues();
    bool filling_ = false;  // the slider is being set from the settings, not by the player
    int openedFrame_ = -1;
};

}  // namespace vel
