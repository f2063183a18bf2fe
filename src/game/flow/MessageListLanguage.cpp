// MessageListLanguage: filling the rows and switching the language.
#include "game/flow/MessageListLanguage.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/flow/MessagePauseGame.hpp"
#include "game/flow/MessageSetting.hpp"
#include "game/flow/PageMainGame.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace vel {

// Fills the language picker and carries a choice through to the texts on screen. StartShowMessage
// clones the hidden template row for each supported language and gives the clone's ButtonLanguage
// its index and this dialog. A tap then runs ClickButton, which calls ChangeLanguage; that stores
// the choice, redraws the other screens and closes the picker. The rows are built anew by
// StartShowMessage, so it has to run when the picker is opened.
void ButtonLanguage::Awake() {
    if (auto* button = gameObject().GetComponent<vel::Button>())
        button->onClick.AddListener([this] { ClickButton(); });
}

void ButtonLanguage::ClickButton() {
    // A row has no dialog until StartShowMessage sets one; a tap before that is dropped.
    if (dialog) dialog->ChangeLanguage(index);
}

void ButtonLanguage::RemapReferences(const vel::CloneMap& map) {
    dialog = map.Map(dialog);
}

MessageListLanguage::MessageListLanguage() {
    RegisterCall("StartShowMessage", &MessageListLanguage::StartShowMessage);
    RegisterCall("CloseListLanguage", &MessageListLanguage::CloseListLanguage);
}

void MessageListLanguage::RemapReferences(const vel::CloneMap& map) {
    textTitle = map.Map(textTitle);
    listArea = map.Map(listArea);
}

void MessageListLanguage::OnEnable() {
    openedFrame_ = vel::Time::frameCount();
}

void MessageListLanguage::Update() {
    // A back press seen in the frame the picker was enabled is ignored, so the press that belongs
    // to the screen before cannot close it at once.
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) CloseListLanguage();
}

void MessageListLanguage::StartShowMessage() {
    if (textTitle) {
        const FontName font = AllLanguages::FontA();
        // An empty font name keeps the font the text already has.
        if (!font.empty()) textTitle->font = font;
        textTitle->text = AllLanguages::Get(AllLanguages::menuLanguage);
    }
    if (!listArea) return;
    vel::GameObject* item = listArea->FindChild("Item");
    if (!item) return;
    // Rows from an earlier opening go; the template stays, hidden.
    std::vector<vel::GameObject*> old;
    // Collected first, because destroying a row while walking children() would change the list
    // under the loop.
    for (const auto& child : listArea->children())
        if (child.get() != item) old.push_back(child.get());
    for (vel::GameObject* g : old) vel::DestroyImmediate(g);
    item->SetActive(false);
    int row = 0;
    for (int i = 0; i < static_cast<int>(AllLanguages::listLanguage.size()); ++i) {
        // A skipped language leaves no gap: i stays the index in the language list, while row
        // counts the rows shown. If just 0 and 2 are supported, they become Language0 at the
        // template's place and Language2 one rowSpacing, 48 by default, below it.
        if (!AllLanguages::IsSupported(i)) continue;
        vel::GameObject* copy = vel::Instantiate(*item, &listArea->transform());
        copy->setName("Language" + std::to_string(i));
        if (auto* rt = copy->GetComponent<vel::RectTransform>()) {
            // The copy is a clone of item, so when the copy has a RectTransform the template has
            // one too.
            const auto* template_ = item->GetComponent<vel::RectTransform>();
            rt->anchoredPosition =
                template_->anchoredPosition - glm::vec2(0.0f, rowSpacing * static_cast<float>(row));
        }
        if (vel::GameObject* avatar = copy->FindChild("Avatar")) {
            if (auto* img = avatar->GetComponent<vel::Image>()) {
                if (SpritePtr flag = AllLanguages::Flag(i)) img->sprite = flag;
            }
        }
        if (vel::GameObject* name = copy->FindChild("Name")) {
            if (auto* t = name->GetComponent<vel::Text>()) {
                // The font is asked for by the row's language rather than the current one, since
                // each name is written in its own script.
                const FontName font = AllLanguages::FontA(i);
                if (!font.empty()) t->font = font;
                t->text = AllLanguages::listLanguage[static_cast<size_t>(i)];
            }
        }
        if (auto* b = copy->GetComponent<ButtonLanguage>()) {
            b->index = i;
            b->dialog = this;
        }
        // Shown last, so that a row appears with its place, flag, name and index already set.
        copy->SetActive(true);
        ++row;
    }
}

void MessageListLanguage::ChangeLanguage(int index) {
    // An unsupported index changes nothing and leaves the picker open.
    if (!AllLanguages::IsSupported(index)) return;
    // Set before the redraws below, so that they run with the new language in place.
    Modules::indexLanguage = index;
    Modules::SaveSettingValue();
    // The player's own choice: the device's language is never looked at again.
    if (Modules::autoCheckLang != 0) {
        Modules::autoCheckLang = 0;
        Modules::SaveCheckLanguage();
    }
    // The dialogs and the page that can be on screen now change at once.
    if (MessageSetting* setting = MessageSetting::instance()) setting->StartShowMessage();
    if (PageMainGame* page = PageMainGame::instance()) {
        // The pause dialog is reached through the page that holds it; without a page neither is
        // redrawn.
        if (page->mesPauseGame) {
            if (auto* pause = page->mesPauseGame->GetComponent<MessagePauseGame>())
                pause->UpdateLanguages();
        }
        page->ChangeAllLanguage();
    }
    CloseListLanguage();
}

void MessageListLanguage::CloseListLanguage() {
    DialogPanel::ButtonSound();
    DialogPanel::Close(&gameObject());
}

}  // namespace vel
