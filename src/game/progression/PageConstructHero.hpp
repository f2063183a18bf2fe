// PageConstructHero: the characters page — two tabs (characters, hoverboards), a row of
// cards with small 3-D figures, a large 3-D preview, and the button that buys or
// selects the chosen entry.
//
// The figures and the preview stand in the page's own studio: a camera ("MainCamera",
// a child of the page) far below the track, which draws them over the world while the
// page is shown. Each card's figure is kept under its card on screen.
//
// Sections (in PageConstructHero.cpp): opening and tabs · card rows · preview and
// caption · choosing a card · buy or select · navigation · figures under the cards.
#pragma once

#include "platform/core/Component.hpp"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace vel {

class Camera;
class GameObject;
class Text;

class PageConstructHero : public vel::Behaviour<PageConstructHero> {
  public:
    static inline PageConstructHero* instance = nullptr;

    vel::Text* textKey = nullptr;
    vel::Text* textCoin = nullptr;
    vel::GameObject* panelBuyHero = nullptr;
    vel::GameObject* panelBuySkis = nullptr;
    vel::Text* textValueHero = nullptr;
    vel::Text* textValueSkis = nullptr;
    vel::GameObject* contentHero = nullptr;
    vel::GameObject* contentSkis = nullptr;
    vel::GameObject* itemTempHero = nullptr;
    vel::GameObject* itemTempSkis = nullptr;
    glm::vec3 pointShowHero{0.0f}, pointShowSkis{0.0f};
    glm::vec3 pointShowThumHero{0.0f}, pointShowThumSkis{0.0f};
    glm::vec3 scaleShowHero{1.0f}, scaleShowSkis{1.0f}, scaleShowThumSkis{1.0f};
    glm::vec4 colorError{1.0f, 0.0f, 0.0f, 1.0f};
    std::vector<float> valueScrollSkis;
    glm::vec4 colorOriginButBuyHero{1.0f}, colorOriginButBuySkis{1.0f};
    std::string valueOriginButBuyHero = "10000", valueOriginButBuySkis = "10000";
    vel::GameObject* heroChooseShow = nullptr;
    std::string codeHeroChoose = "001", codeSkisChoose = "001";
    std::vector<vel::GameObject*> listCharacter;
    std::string selectedCode;
    vel::GameObject* selectedCharacter = nullptr;
    int indexChooseHero = 0, runLoadListHero = 0;
    bool mesLoadListHero = false;
    int indexChooseSkis = 0, runLoadListSkis = 0;
    bool mesLoadListSkis = false;
    bool showErrorHero = false, showErrorSkis = false;
    vel::Text* textCharactersA = nullptr;
    vel::Text* textCharactersB = nullptr;
    vel::Text* textHoverboardA = nullptr;
    vel::Text* textHoverboardB = nullptr;

    // ---- this page's layout in the studio ----
    vel::Camera* studioCamera = nullptr;
    float spacingCardHero = 200.0f;  // canvas units between character cards
    float stepScrollHero = 80.0f;    // row move per card index
    float spacingCardSkis = 130.0f;
    float scaleThumHero = 60.0f, scaleSelectHero = 80.0f;  // card figure sizes, card units
    float unitThumb = 0.01f;                               // world units per card unit
    float depthThumb = 6.0f;                               // figure distance from the studio camera
    glm::vec3 offsetThumHero{0.0f};  // from the card's centre ray to the figure's feet
    glm::vec3 offsetThumSkis{0.0f};
    glm::vec3 rotationThumSkis{50.0f, -215.0f, -10.0f};

    PageConstructHero();
    PageConstructHero(const PageConstructHero& other);
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    void CallStart();
    void ButtonBuyHeroClick(bool playAudio);
    void ButtonBuySkisClick(bool playAudio);
    // The tab buttons: the same, with the button sound.
    void TabHeroClick();
    void TabSkisClick();
    void LoadListHero();
    void LoadListSkis();
    void LoadHeroChoose();
    void LoadSkisChoose();
    void ButtonHeroClick(const std::string& codeHero);
    void ButtonSkisClick(const std::string& codeSkis);
    void SelectCharacter(const std::string& codeHero);
    void OnPrevChar();
    void OnNextChar();
    // The board row's neighbours (the row scrolls to keep the chosen card in view).
    void OnPrevSkis();
    void OnNextSkis();
    void ResetButtonListHero(const std::string& codeActive);
    void ResetButtonListSkis(const std::string& codeActive);
    void ButtonCoinHeroClick();
    void ButtonCoinSkisClick();
    void ShowMessageErrorHero(const std::string& text);
    void ShowMessageErrorSkis(const std::string& text);
    void ResetValueOriginHero();
    void ResetValueOriginSkis();
    void ButtonPlayClick();
    void ButtonGoHomeClick();
    void ButtonRankClick();
    void ChangeAllLanguage();

  private:
    struct Card {
        vel::GameObject* card = nullptr;
        vel::GameObject* figure = nullptr;
        bool board = false;
    };
    void RegisterCalls();
    void ClearRow(bool board);
    void MakeHeroCard(int i);
    void MakeSkisCard(int i);
    void ScrollSkisTo(int index, bool tween);
    // The caption of an entry: "SELECTED", "UNLOCKED" or its price.
    [[nodiscard]] static std::string Caption(const std::string& code, const std::string& inUse,
                                             const std::vector<std::string>& owned, float cost);
    [[nodiscard]] glm::vec3 StudioPointUnder(vel::GameObject* card, bool* onScreen) const;
    std::vector<Card> cards_;
    long openedFrame_ = -1;
};

}  // namespace vel
