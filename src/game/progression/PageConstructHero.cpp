// PageConstructHero: choosing and buying characters and hoverboards.
#include "game/progression/PageConstructHero.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/progression/ChangeImageClick.hpp"
#include "game/progression/PageTexts.hpp"
#include "game/progression/RotateZModels.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/SkisController.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/io/Device.hpp"
#include "platform/io/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Tween.hpp"

#include <algorithm>
#include <cmath>

namespace vel {
namespace {

// Runs the shop page where a player browses characters and hoverboards, previews one and buys or
// equips it. Opening the page or switching tabs clears that tab's row and sets a flag; FixedUpdate
// then builds the row card by card, and LateUpdate keeps each 3-D figure placed under its card.
// Tapping a card records the chosen code, refreshes the preview and caption, and updates the
// highlights. Both tabs share one preview model, so the hoverboard tab dresses the model that the
// character tab created. Coins, unlock lists and the codes in use live in Modules, and a purchase
// or selection there marks the game as over so the menu is rebuilt on leaving.
HeroController* HeroOf(vel::GameObject* g) {
    return g ? g->GetComponent<HeroController>() : nullptr;
}
SkisController* SkisOf(vel::GameObject* g) {
    return g ? g->GetComponent<SkisController>() : nullptr;
}

// Searches the catalog in order and returns the first model whose controller carries the code, or
// null. The result is the catalog's own model, so callers instantiate it rather than move or
// change it.
vel::GameObject* FindHeroModel(const std::string& code) {
    for (vel::GameObject* g : *Modules::listHeroUse)
        if (HeroController* h = HeroOf(g); h && h->idHero == code) return g;
    return nullptr;
}

vel::GameObject* FindSkisModel(const std::string& code) {
    for (vel::GameObject* g : *Modules::listSkisUse)
        if (SkisController* s = SkisOf(g); s && s->idSkis == code) return g;
    return nullptr;
}

bool Holds(const std::vector<std::string>& list, const std::string& code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// lround rounds halves away from zero, so 2999.5 becomes "3000". The purchase code parses this
// text back, which makes the rounded figure the price that is charged.
std::string Whole(float value) {
    return std::to_string(std::lround(value));
}

void SetAnchoredX(vel::GameObject* g, float x) {
    if (auto* rt = g ? g->GetComponent<vel::RectTransform>() : nullptr) rt->anchoredPosition.x = x;
}

}  // namespace

PageConstructHero::PageConstructHero() {
    RegisterCalls();
}

PageConstructHero::PageConstructHero(const PageConstructHero& other) = default;

void PageConstructHero::RegisterCalls() {
    // The calls are registered as one group, so finding the first name is enough to know that the
    // rest are there.
    if (HasCall("CallStart")) return;
    RegisterCall("CallStart", &PageConstructHero::CallStart);
    // These two names lead to the Tab methods because the methods actually called
    // ButtonBuyHeroClick and ButtonBuySkisClick take a bool, while the calls registered here take
    // no argument.
    RegisterCall("ButtonBuyHeroClick", &PageConstructHero::TabHeroClick);
    RegisterCall("ButtonBuySkisClick", &PageConstructHero::TabSkisClick);
    RegisterCall("OnPrevChar", &PageConstructHero::OnPrevChar);
    RegisterCall("OnNextChar", &PageConstructHero::OnNextChar);
    RegisterCall("OnPrevSkis", &PageConstructHero::OnPrevSkis);
    RegisterCall("OnNextSkis", &PageConstructHero::OnNextSkis);
    RegisterCall("ButtonCoinHeroClick", &PageConstructHero::ButtonCoinHeroClick);
    RegisterCall("ButtonCoinSkisClick", &PageConstructHero::ButtonCoinSkisClick);
    // The error messages schedule these two by name through Invoke, so the strings here and there
    // must stay identical.
    RegisterCall("ResetValueOriginHero", &PageConstructHero::ResetValueOriginHero);
    RegisterCall("ResetValueOriginSkis", &PageConstructHero::ResetValueOriginSkis);
    RegisterCall("ButtonPlayClick", &PageConstructHero::ButtonPlayClick);
    RegisterCall("ButtonGoHomeClick", &PageConstructHero::ButtonGoHomeClick);
    RegisterCall("ButtonRankClick", &PageConstructHero::ButtonRankClick);
}

void PageConstructHero::Awake() {
    // The first page to wake keeps the slot; a later one leaves it alone.
    if (!instance) instance = this;
}

void PageConstructHero::OnDestroy() {
    // Only the page that holds the slot clears it, so destroying a second page does not unset the
    // live one.
    if (instance == this) instance = nullptr;
}

void PageConstructHero::Update() {
    // A back press in the very frame the page opened is ignored. Otherwise the press that led here
    // could also close the page at once.
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) ButtonGoHomeClick();
}

// ============================================================ opening and tabs

void PageConstructHero::CallStart() {
    openedFrame_ = vel::Time::frameCount();
    ChangeAllLanguage();
    // The label colours are kept so that the reset methods can put them back after an error
    // message has turned a caption to colorError.
    if (textValueHero) colorOriginButBuyHero = textValueHero->color;
    if (textValueSkis) colorOriginButBuySkis = textValueSkis->color;
    DialogPanel::SetText(textKey, std::to_string(Modules::totalKey));
    DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
    // Each opening starts from the entries in use, dropping whatever was merely browsed last time.
    // This has to come before the tab is opened, since the row and the preview both read these
    // codes.
    codeHeroChoose = Modules::codeHeroUse;
    codeSkisChoose = Modules::codeSkisUse;
    // The page opens on the characters tab without a sound. That also creates the preview model
    // that the hoverboard tab later reuses.
    ButtonBuyHeroClick(false);
}

void PageConstructHero::ChangeAllLanguage() {
    const FontName font = AllLanguages::FontA();
    for (vel::Text* t : {textCharactersA, textCharactersB})
        DialogPanel::SetText(t, PageTexts::Get("heroCharacters"));
    for (vel::Text* t : {textHoverboardA, textHoverboardB})
        DialogPanel::SetText(t, PageTexts::Get("heroHoverboard"));
    // An empty font name means the labels keep the font they have; the texts above have been
    // translated by then either way.
    if (font.empty()) return;
    for (vel::Text* t : {textCharactersA, textCharactersB, textHoverboardA, textHoverboardB,
                         textValueHero, textValueSkis})
        if (t) t->font = font;
}

void PageConstructHero::ButtonBuyHeroClick(bool playAudio) {
    if (playAudio) DialogPanel::ButtonSound();
    DialogPanel::Show(panelBuyHero, true);
    DialogPanel::Show(panelBuySkis, false);
    // The row is only scheduled here and fills over later physics steps, while the preview on the
    // next line appears at once.
    LoadListHero();
    LoadHeroChoose();
}

void PageConstructHero::TabHeroClick() {
    ButtonBuyHeroClick(true);
}

void PageConstructHero::TabSkisClick() {
    ButtonBuySkisClick(true);
}

void PageConstructHero::ButtonBuySkisClick(bool playAudio) {
    if (playAudio) DialogPanel::ButtonSound();
    DialogPanel::Show(panelBuyHero, false);
    DialogPanel::Show(panelBuySkis, true);
    LoadListSkis();
    LoadSkisChoose();
}

// ============================================================ card rows

void PageConstructHero::ClearRow(bool board) {
    for (Card& c : cards_) {
        // Both rows share cards_, so entries of the other tab must be passed over and survive.
        if (c.board != board) continue;
        if (c.card && !c.card->destroying()) vel::Destroy(c.card);
        // Figures are children of the page, not of the card, so destroying the card would leave
        // them standing in the studio.
        if (c.figure && !c.figure->destroying()) vel::Destroy(c.figure);
    }
    // The entries go right after their objects are destroyed, so LateUpdate and the highlight
    // loops do not meet stale pointers.
    cards_.erase(std::remove_if(cards_.begin(), cards_.end(),
                                [board](const Card& c) { return c.board == board; }),
                 cards_.end());
    if (vel::GameObject* content = board ? contentSkis : contentHero) {
        // Sweeps up children of the row that cards_ does not know about. The cards destroyed above
        // are already marked and are skipped.
        for (const auto& child : content->children())
            if (!child->destroying()) vel::Destroy(child.get());
    }
}

void PageConstructHero::LoadListHero() {
    ClearRow(false);
    // These three refer to cards that ClearRow has just destroyed. MakeHeroCard fills them again
    // as the new row grows.
    listCharacter.clear();
    selectedCode.clear();
    selectedCharacter = nullptr;
    runLoadListHero = 0;
    mesLoadListHero = true;
}

void PageConstructHero::LoadListSkis() {
    ClearRow(true);
    runLoadListSkis = 0;
    mesLoadListSkis = true;
}

void PageConstructHero::FixedUpdate() {
    // One card per physics step, so a long catalog never stalls a frame.
    if (mesLoadListHero) {
        // The end is noticed one step after the last card: with 5 entries, steps one to five build
        // cards 0 to 4 and the sixth clears the flag.
        if (runLoadListHero >= static_cast<int>(Modules::listHeroUse->size())) {
            mesLoadListHero = false;
        } else {
            MakeHeroCard(runLoadListHero++);
        }
    }
    if (mesLoadListSkis) {
        if (runLoadListSkis >= static_cast<int>(Modules::listSkisUse->size())) {
            mesLoadListSkis = false;
            // The scroll waits for the whole row because indexChooseSkis is set only when the
            // chosen board's card is made. It jumps without a tween, as the row is just appearing.
            ScrollSkisTo(indexChooseSkis, false);
        } else {
            MakeSkisCard(runLoadListSkis++);
        }
    }
}

void PageConstructHero::MakeHeroCard(int i) {
    vel::GameObject* model = (*Modules::listHeroUse)[static_cast<size_t>(i)];
    HeroController* entry = HeroOf(model);
    // Without a template, a row or a controller on the model, this index gets no card. The counter
    // in FixedUpdate has already moved on, so loading continues with the next entry.
    if (!itemTempHero || !contentHero || !entry) return;
    vel::GameObject* card = vel::Instantiate(*itemTempHero, &contentHero->transform());
    card->setName("CardHero" + entry->idHero);
    card->SetActive(true);
    // Cards are placed by catalog index: with the default spacing of 200, index 3 stands at x =
    // 600.
    SetAnchoredX(card, spacingCardHero * float(i));
    auto* click = card->GetComponent<ChangeImageClick>();
    // The template may come without the click component, so one is added when needed; the lines
    // below rely on it being there.
    if (!click) click = card->AddComponent<ChangeImageClick>();
    click->codeObject = entry->idHero;
    click->nameFunction = "ButtonHeroClick";
    listCharacter.push_back(card);

    // The figure is a separate copy under the page, because it is drawn by the studio camera and
    // not by the canvas. Its position here is only a start, as LateUpdate moves it under the card.
    vel::GameObject* figure = vel::Instantiate(*model, &transform());
    figure->setName("Figure" + entry->idHero);
    figure->transform().setPosition(pointShowThumHero);
    // Sizes are given in card units and converted to world units: 60 * 0.01 gives a scale of 0.6,
    // and the selected figure gets 80 * 0.01 = 0.8.
    figure->transform().setLocalScale(glm::vec3(scaleThumHero * unitThumb));
    figure->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    if (HeroController* h = HeroOf(figure)) {
        h->SetupShowMenu(2);
        h->CallAniMenu(h->aniIdleMenu, 1.0f, true);
    }
    click->figure = figure;
    cards_.push_back({card, figure, false});

    // The card of the chosen character is set up directly in its selected state, with no tween.
    // Recording selectedCode here makes a later tap on the same card a no-op in SelectCharacter.
    if (entry->idHero == codeHeroChoose) {
        click->OpenImageFront();
        indexChooseHero = i;
        // The row moves less than the card spacing: for index 3 the card sits at 600 while the row
        // shifts by -240 with the defaults.
        SetAnchoredX(contentHero, -stepScrollHero * float(i));
        figure->transform().setLocalScale(glm::vec3(scaleSelectHero * unitThumb));
        selectedCode = entry->idHero;
        selectedCharacter = card;
    } else {
        click->CloseImageFront();
    }
}

void PageConstructHero::MakeSkisCard(int i) {
    vel::GameObject* model = (*Modules::listSkisUse)[static_cast<size_t>(i)];
    SkisController* entry = SkisOf(model);
    if (!itemTempSkis || !contentSkis || !entry) return;
    vel::GameObject* card = vel::Instantiate(*itemTempSkis, &contentSkis->transform());
    card->setName("CardBoard" + entry->idSkis);
    card->SetActive(true);
    SetAnchoredX(card, spacingCardSkis * float(i));
    // The card's first child carries the board's own picture, in white.
    if (entry->iconSale && !card->children().empty()) {
        if (auto* icon = card->children().front()->GetComponent<vel::Image>()) {
            icon->sprite = entry->iconSale;
            icon->color = glm::vec4(1.0f);
            icon->preserveAspect = true;
        }
    }
    auto* click = card->GetComponent<ChangeImageClick>();
    if (!click) click = card->AddComponent<ChangeImageClick>();
    click->codeObject = entry->idSkis;
    click->nameFunction = "ButtonSkisClick";

    vel::GameObject* figure = vel::Instantiate(*model, &transform());
    figure->setName("FigureBoard" + entry->idSkis);
    figure->SetActive(true);
    figure->transform().setPosition(pointShowThumSkis);
    figure->transform().setLocalScale(scaleShowThumSkis);
    figure->transform().setEulerAngles(rotationThumSkis);
    auto* spin = figure->AddComponent<RotateZModels>();
    // The rest angles must be read after the tilt has been applied and before StartRotate below,
    // so that they describe the tilted display pose.
    spin->restAngles = figure->transform().localEulerAngles();
    click->figure = figure;
    cards_.push_back({card, figure, true});

    if (entry->idSkis == codeSkisChoose) {
        click->OpenImageFront();
        spin->StartRotate();
        indexChooseSkis = i;
    } else {
        click->CloseImageFront();
    }
}

void PageConstructHero::ScrollSkisTo(int index, bool tween) {
    if (!contentSkis) return;
    // A hand-set scroll position wins when the table has one for this index. Otherwise the row
    // moves by one card spacing per index, so index 3 gives -390 with the default of 130.
    const float x = index >= 0 && index < static_cast<int>(valueScrollSkis.size())
                        ? valueScrollSkis[static_cast<size_t>(index)]
                        : -spacingCardSkis * float(index);
    auto* rt = contentSkis->GetComponent<vel::RectTransform>();
    if (!rt) return;
    if (tween) {
        vel::Tween::Move(rt, {x, rt->anchoredPosition.y}, 0.2f);
    } else {
        rt->anchoredPosition.x = x;
    }
}

// ============================================================ preview and caption

std::string PageConstructHero::Caption(const std::string& code, const std::string& inUse,
                                       const std::vector<std::string>& owned, float cost) {
    // The in-use test comes first because an entry in use is normally owned too, and would
    // otherwise read as merely unlocked. For an entry that is neither, the caption is its price.
    if (code == inUse) return PageTexts::Get("heroSelected");
    if (Holds(owned, code)) return PageTexts::Get("heroUnlocked");
    return Whole(cost);
}

void PageConstructHero::LoadHeroChoose() {
    // The preview is rebuilt from the catalog model each time. That drops the board, the riding
    // pose and the hidden parts that LoadSkisChoose may have put on the old one.
    if (heroChooseShow && vel::GameObject::IsAlive(heroChooseShow)) vel::Destroy(heroChooseShow);
    heroChooseShow = nullptr;
    vel::GameObject* model = FindHeroModel(codeHeroChoose);
    // For an unknown code the old preview is already gone and the caption stays as it was.
    if (!model) return;
    heroChooseShow = vel::Instantiate(*model, &transform());
    heroChooseShow->setName("PreviewHero");
    heroChooseShow->transform().setPosition(pointShowHero);
    Modules::SetLayer(heroChooseShow, "QZR-Hero", true);
    heroChooseShow->transform().setLocalScale(scaleShowHero);
    heroChooseShow->transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    HeroController* h = HeroOf(heroChooseShow);
    h->SetupShowMenu(2);
    h->CallAniMenu(h->aniIdleMenu, 1.0f, true);
    DialogPanel::SetText(textValueHero, Caption(h->idHero, Modules::codeHeroUse,
                                                Modules::listHeroUnlock, h->costHero));
    // The caption is remembered for the error reset. If a message is still pending when another
    // card is tapped, the reset then writes the new entry's caption and not the previous one's.
    if (textValueHero) valueOriginButBuyHero = textValueHero->text;
}

void PageConstructHero::LoadSkisChoose() {
    vel::GameObject* board = FindSkisModel(codeSkisChoose);
    if (!board) return;
    SkisController* s = SkisOf(board);
    // The existing character is moved into the board pose instead of being created anew. With no
    // live preview, only the caption below is updated.
    if (heroChooseShow && vel::GameObject::IsAlive(heroChooseShow)) {
        vel::GameObject& show = *heroChooseShow;
        show.transform().setPosition(pointShowSkis);
        show.transform().setLocalScale(scaleShowSkis);
        show.transform().setEulerAngles({20.0f, 180.0f, 0.0f});
        HeroController* h = HeroOf(&show);
        h->SetupShowMenu(2);
        h->CallAniMenu(h->aniRunSkis, 1.0f, true);
        // The board from the previous choice is taken off before the new one is fitted, so
        // browsing does not pile boards up on one character.
        Modules::RemoveModelUseItem(&show, "Skis");
        Modules::SetModelUseItem(&show, h->codeBody, board, "Skis", true);
        // The layer was set when the character was created, before this board was attached, so it
        // is applied again now.
        Modules::SetLayer(&show, "QZR-Hero", true);
        for (vel::GameObject* g : h->listObjectHide)
            if (g) g->SetActive(false);
    }
    DialogPanel::SetText(textValueSkis, Caption(s->idSkis, Modules::codeSkisUse,
                                                Modules::listSkisUnlock, s->costSkis));
    if (textValueSkis) valueOriginButBuySkis = textValueSkis->text;
}

// ============================================================ choosing a card

void PageConstructHero::ButtonHeroClick(const std::string& codeHero) {
    DialogPanel::ButtonSound();
    codeHeroChoose = codeHero;
    // SelectCharacter compares against the previous selectedCode to decide which figures to
    // resize, so nothing may update that field before this call.
    SelectCharacter(codeHero);
    LoadHeroChoose();
    ResetButtonListHero(codeHero);
}

void PageConstructHero::ButtonSkisClick(const std::string& codeSkis) {
    DialogPanel::ButtonSound();
    codeSkisChoose = codeSkis;
    LoadSkisChoose();
    ResetButtonListSkis(codeSkis);
}

void PageConstructHero::ResetButtonListHero(const std::string& codeActive) {
    for (Card& c : cards_) {
        if (c.board || !c.card) continue;
        auto* click = c.card->GetComponent<ChangeImageClick>();
        if (!click) continue;
        if (click->codeObject != codeActive)
            click->CloseImageFront();
        else
            click->OpenImageFront();
    }
}

void PageConstructHero::ResetButtonListSkis(const std::string& codeActive) {
    // i walks the mixed list while k counts board cards only. If five character cards come first,
    // the third board is at i = 7 but gets k = 2, which is the index the scroll needs.
    for (size_t i = 0, k = 0; i < cards_.size(); ++i) {
        Card& c = cards_[i];
        if (!c.board || !c.card) continue;
        auto* click = c.card->GetComponent<ChangeImageClick>();
        auto* spin = c.figure ? c.figure->GetComponent<RotateZModels>() : nullptr;
        if (click && click->codeObject != codeActive) {
            click->CloseImageFront();
            if (spin) spin->StopRotate();
        } else if (click) {
            click->OpenImageFront();
            if (spin) spin->StartRotate();
            indexChooseSkis = static_cast<int>(k);
        }
        ++k;
    }
}

void PageConstructHero::SelectCharacter(const std::string& codeHero) {
    // Tapping the selected card again must stop here, because its figure would otherwise be told
    // to grow and then, as the old selection, to shrink.
    if (codeHero == selectedCode) return;
    int k = -1;
    for (size_t i = 0; i < listCharacter.size(); ++i) {
        auto* click =
            listCharacter[i] ? listCharacter[i]->GetComponent<ChangeImageClick>() : nullptr;
        if (click && click->codeObject == codeHero) k = static_cast<int>(i);
    }
    // The card may not be built yet or may not exist; the selection then stays unchanged.
    if (k < 0) return;
    vel::GameObject* card = listCharacter[static_cast<size_t>(k)];
    auto figureOf = [](vel::GameObject* c) {
        auto* click = c ? c->GetComponent<ChangeImageClick>() : nullptr;
        return click ? click->figure : nullptr;
    };
    if (vel::GameObject* f = figureOf(card))
        vel::Tween::Scale(f, glm::vec3(scaleSelectHero * unitThumb), 0.2f);
    // selectedCharacter still names the old card at this point, which is why it is reassigned only
    // at the end. On a first selection it is null and nothing shrinks.
    if (vel::GameObject* f = figureOf(selectedCharacter))
        vel::Tween::Scale(f, glm::vec3(scaleThumHero * unitThumb), 0.2f);
    if (auto* rt = contentHero ? contentHero->GetComponent<vel::RectTransform>() : nullptr)
        vel::Tween::Move(rt, {-stepScrollHero * float(k), rt->anchoredPosition.y}, 0.2f);
    indexChooseHero = k;
    selectedCode = codeHero;
    selectedCharacter = card;
}

void PageConstructHero::OnPrevChar() {
    // Starting at 1 leaves the first card without a predecessor, so the row does not wrap around.
    for (size_t i = 1; i < listCharacter.size(); ++i) {
        auto* click = listCharacter[i]->GetComponent<ChangeImageClick>();
        if (click && click->codeObject == selectedCode) {
            if (auto* prev = listCharacter[i - 1]->GetComponent<ChangeImageClick>())
                ButtonHeroClick(prev->codeObject);
            return;
        }
    }
}

void PageConstructHero::OnNextChar() {
    // Writing the bound as i + 1 < size keeps the last card from looking past the end and avoids
    // the unsigned wrap that size() - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < listCharacter.size(); ++i) {
        auto* click = listCharacter[i]->GetComponent<ChangeImageClick>();
        if (click && click->codeObject == selectedCode) {
            if (auto* next = listCharacter[i + 1]->GetComponent<ChangeImageClick>())
                ButtonHeroClick(next->codeObject);
            return;
        }
    }
}

void PageConstructHero::OnPrevSkis() {
    const int count = static_cast<int>(Modules::listSkisUse->size());
    // While the row is loading, the chosen index may not be settled yet, so the arrows wait. The
    // other tests stop at the first board and reject an index beyond the catalog.
    if (mesLoadListSkis || indexChooseSkis <= 0 || indexChooseSkis >= count) return;
    if (SkisController* s =
            SkisOf((*Modules::listSkisUse)[static_cast<size_t>(indexChooseSkis - 1)])) {
        ButtonSkisClick(s->idSkis);
        // ButtonSkisClick has updated indexChooseSkis through ResetButtonListSkis by now, so this
        // scrolls to the new board.
        ScrollSkisTo(indexChooseSkis, true);
    }
}

void PageConstructHero::OnNextSkis() {
    const int count = static_cast<int>(Modules::listSkisUse->size());
    // On the last board, or with an empty catalog, there is no next entry and nothing happens.
    if (mesLoadListSkis || indexChooseSkis + 1 >= count) return;
    if (SkisController* s =
            SkisOf((*Modules::listSkisUse)[static_cast<size_t>(indexChooseSkis + 1)])) {
        ButtonSkisClick(s->idSkis);
        ScrollSkisTo(indexChooseSkis, true);
    }
}

// ============================================================ buy or select

void PageConstructHero::ButtonCoinHeroClick() {
    // While an error is showing, the caption holds the message and not the price, so a tap must
    // not reach the parsing below.
    if (showErrorHero) return;
    DialogPanel::ButtonSound();
    if (!FindHeroModel(codeHeroChoose)) return;
    // An owned character is simply put in use and stored, at no cost.
    if (Holds(Modules::listHeroUnlock, codeHeroChoose)) {
        DialogPanel::SetText(textValueHero, PageTexts::Get("heroSelected"));
        Modules::codeHeroUse = codeHeroChoose;
        Modules::SaveBodyHero();
    } else {
        // For an entry that is not owned, the caption is the rounded price written by
        // LoadHeroChoose. A balance equal to the price is enough: 5000 coins buy a 5000 entry and
        // leave 0.
        const int price = textValueHero ? Modules::IntParseFast(textValueHero->text) : 0;
        if (Modules::totalCoin < price) {
            ShowMessageErrorHero(PageTexts::Get("heroNotEnough"));
            return;
        }
        Modules::totalCoin -= price;
        Modules::SaveCoin();
        DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
        DialogPanel::SetText(textValueHero, PageTexts::Get("heroSelected"));
        Modules::listHeroUnlock.push_back(codeHeroChoose);
        Modules::SaveListHeroUnlock();
        // In use from now on; stored the next time the player taps the owned entry.
        Modules::codeHeroUse = codeHeroChoose;
    }
    // The caption now reads as selected, and the remembered copy must follow so that a later reset
    // does not bring the price back.
    if (textValueHero) valueOriginButBuyHero = textValueHero->text;
    // The next return to the menu rebuilds the menu scene around the new choice.
    Modules::statusGame = StatusGame::over;
}

void PageConstructHero::ButtonCoinSkisClick() {
    // The same flow as for characters, with its own error flag, so a message on one tab does not
    // block the button on the other.
    if (showErrorSkis) return;
    DialogPanel::ButtonSound();
    if (!FindSkisModel(codeSkisChoose)) return;
    if (Holds(Modules::listSkisUnlock, codeSkisChoose)) {
        DialogPanel::SetText(textValueSkis, PageTexts::Get("heroSelected"));
        Modules::codeSkisUse = codeSkisChoose;
        Modules::SaveSkisHero();
    } else {
        const int price = textValueSkis ? Modules::IntParseFast(textValueSkis->text) : 0;
        if (Modules::totalCoin < price) {
            ShowMessageErrorSkis(PageTexts::Get("heroNotEnough"));
            return;
        }
        Modules::totalCoin -= price;
        Modules::SaveCoin();
        DialogPanel::SetText(textCoin, std::to_string(Modules::totalCoin));
        DialogPanel::SetText(textValueSkis, PageTexts::Get("heroSelected"));
        Modules::listSkisUnlock.push_back(codeSkisChoose);
        Modules::SaveListSkisUnlock();
        Modules::codeSkisUse = codeSkisChoose;
    }
    if (textValueSkis) valueOriginButBuySkis = textValueSkis->text;
    // As with characters, this makes the play and home buttons call ResetGame, so the menu picks
    // up the new board.
    Modules::statusGame = StatusGame::over;
}

void PageConstructHero::ShowMessageErrorHero(const std::string& text) {
    showErrorHero = true;
    if (textValueHero) {
        // Written straight to the label, leaving valueOriginButBuyHero untouched, since that copy
        // is what the reset restores one second later.
        textValueHero->text = text;
        textValueHero->color = colorError;
    }
    Invoke("ResetValueOriginHero", 1.0f);
}

void PageConstructHero::ShowMessageErrorSkis(const std::string& text) {
    showErrorSkis = true;
    if (textValueSkis) {
        textValueSkis->text = text;
        textValueSkis->color = colorError;
    }
    Invoke("ResetValueOriginSkis", 1.0f);
}

void PageConstructHero::ResetValueOriginHero() {
    if (textValueHero) {
        textValueHero->text = valueOriginButBuyHero;
        textValueHero->color = colorOriginButBuyHero;
    }
    // The flag drops only after the caption is back, so the next tap on the button finds a price
    // to parse again.
    showErrorHero = false;
}

void PageConstructHero::ResetValueOriginSkis() {
    if (textValueSkis) {
        textValueSkis->text = valueOriginButBuySkis;
        textValueSkis->color = colorOriginButBuySkis;
    }
    showErrorSkis = false;
}

// ============================================================ navigation

void PageConstructHero::ButtonPlayClick() {
    Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    // Set before the main page is called below, so the request to start is already in place when
    // ResetGame or CheckTapNow runs.
    Modules::autoTapPlay = true;
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containHeroConstruct, false);
    if (PageMainGame* page = PageMainGame::instance()) {
        // After a purchase or selection the state is over and the menu scene has to be rebuilt;
        // otherwise the existing scene can go straight on.
        if (Modules::statusGame == StatusGame::over)
            page->ResetGame(false);
        else
            page->CheckTapNow();
    }
}

void PageConstructHero::ButtonGoHomeClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containMainGame, true);
    DialogPanel::Show(Modules::containHeroConstruct, false);
    // Leaving without having bought or selected anything does not set this state here, so the menu
    // scene can stay as it is.
    if (Modules::statusGame == StatusGame::over) {
        if (PageMainGame* page = PageMainGame::instance()) page->ResetGame(false);
    }
}

void PageConstructHero::ButtonRankClick() {
    DialogPanel::ButtonSound();
    DialogPanel::Show(Modules::containAchievement, true);
    DialogPanel::Show(Modules::containHeroConstruct, false);
    // The message goes out after the panel is shown. The game state is left alone here, so a
    // rebuild that is due stays due.
    if (Modules::containAchievement) Modules::containAchievement->SendMessage("CallStart");
}

// ============================================================ figures under the cards

glm::vec3 PageConstructHero::StudioPointUnder(vel::GameObject* card, bool* onScreen) const {
    *onScreen = false;
    // Without a rect or a studio camera the result is the origin and onScreen stays false, so
    // LateUpdate hides the figure.
    auto* rt = card ? card->GetComponent<vel::RectTransform>() : nullptr;
    if (!rt || !studioCamera) return glm::vec3(0.0f);
    const glm::vec2 centre = (rt->canvasMin() + rt->canvasMax()) * 0.5f;
    // Cards outside their row's window have no figure on show.
    if (vel::GameObject* content = card->parent()) {
        // The window is the card's grandparent: the card sits in the scrolling row, and the row
        // sits in the window. If no such rect is found, the card counts as off screen.
        vel::GameObject* window = content->parent();
        if (auto* w = window ? window->GetComponent<vel::RectTransform>() : nullptr) {
            const glm::vec2 lo = w->canvasMin(), hi = w->canvasMax();
            *onScreen =
                centre.x >= lo.x && centre.x <= hi.x && centre.y >= lo.y && centre.y <= hi.y;
        }
    }
    vel::Canvas* canvas = rt->canvas();
    const vel::CanvasFit fit = canvas ? canvas->fit() : vel::CanvasFit{};
    const glm::vec2 screen = fit.CanvasToScreen(centre);
    // At least 1, so that a screen size of zero cannot cause a division by zero below.
    const float w = float(std::max(1, vel::Device::ScreenWidth()));
    const float h = float(std::max(1, vel::Device::ScreenHeight()));
    // Maps pixels to the range -1 to 1: on a screen 1000 wide, x = 750 gives 0.5, and the middle
    // gives 0.
    const glm::vec2 ndc{2.0f * screen.x / w - 1.0f, 2.0f * screen.y / h - 1.0f};
    // Half the view height at distance 1. For a 60 degree view this is about 0.577, so at depth 6
    // the top edge lies about 3.46 units up, and a card at ndc.y = 0.5 puts its point at about
    // 1.73.
    const float t = std::tan(glm::radians(studioCamera->fieldOfView * 0.5f));
    const float aspect = studioCamera->Aspect(int(w), int(h));
    const glm::vec4 local{ndc.x * t * aspect * depthThumb, ndc.y * t * depthThumb, depthThumb,
                          1.0f};
    return glm::vec3(studioCamera->transform().localToWorldMatrix() * local);
}

void PageConstructHero::LateUpdate() {
    for (Card& c : cards_) {
        if (!c.card || !c.figure) continue;
        bool onScreen = false;
        const glm::vec3 p = StudioPointUnder(c.card, &onScreen);
        // A figure is not a child of its card, so hiding a tab does not hide it. Checking the
        // card's active state here takes the figures of the closed tab off the stage.
        c.figure->SetActive(onScreen && c.card->activeInHierarchy());
        // Recomputed every frame, so figures follow their cards while a row is being scrolled or
        // tweened.
        c.figure->transform().setPosition(p + (c.board ? offsetThumSkis : offsetThumHero));
    }
}

}  // namespace vel
