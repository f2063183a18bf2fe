// MessageControls: rows, key capture, conflicts and the reset.
#include "game/flow/MessageControls.hpp"

#include "game/flow/DialogPanel.hpp"
#include "game/localization/AllLanguages.hpp"
#include "game/state/KeyBindings.hpp"
#include "game/state/Modules.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Log.hpp"
#include "platform/ui/Text.hpp"

namespace vel {
namespace {

using vel::InputAction;

// Shows the key of each run action and lets the player change it. A row button calls StartCapture,
// which switches the input to key capture; Update then waits for a key and passes it to TakeKey,
// which asks KeyBindings to bind it and shows the outcome. EndCapture is the one place that leaves
// capture, and reopening, reset, close and disabling go through it. The names here are indexed by
// InputAction and also build the child names looked up in Awake, so their order must follow the
// enum and their spelling the layout.
constexpr const char* kNames[vel::kInputActionCount] = {"Left", "Right",      "Jump",
                                                        "Roll", "Hoverboard", "Pause"};
// Frame in which the panel last used a back press, -1 before the first. It is shared by the whole
// file so that the static TookBackThisFrame can answer without an instance.
int gBackFrame = -1;

// Walks down one child name at a time. Once a step is missing, g stays null to the end, so a
// broken path gives null.
vel::Text* TextAt(vel::GameObject& root, std::initializer_list<const char*> path) {
    vel::GameObject* g = &root;
    for (const char* name : path) {
        g = g ? g->FindChild(name) : nullptr;
    }
    return g ? g->GetComponent<vel::Text>() : nullptr;
}

// Returns a reference, so the fallback for an unknown key has to be a static string that outlives
// the call.
const std::string& Words(const std::string& key) {
    static const std::string empty;
    const AllLanguages::Texts* t = AllLanguages::Find(key);
    return t ? AllLanguages::Get(*t) : empty;
}

void Put(vel::Text* t, const std::string& text) {
    if (!t) return;
    DialogPanel::UseFontA(t);
    t->text = text;
    t->bestFit = true;
    // Best fit may shrink the text to half its size but not below 8: size 30 gives 15, size 12
    // gives 8 rather than 6.
    t->minFontSize = std::max(8, t->fontSize / 2);
}

}  // namespace

MessageControls::MessageControls() {
    RegisterCall("StartShowMessage", &MessageControls::StartShowMessage);
    RegisterCall("ButtonBindLeft", &MessageControls::ButtonBindLeft);
    RegisterCall("ButtonBindRight", &MessageControls::ButtonBindRight);
    RegisterCall("ButtonBindJump", &MessageControls::ButtonBindJump);
    RegisterCall("ButtonBindRoll", &MessageControls::ButtonBindRoll);
    RegisterCall("ButtonBindHoverboard", &MessageControls::ButtonBindHoverboard);
    RegisterCall("ButtonBindPause", &MessageControls::ButtonBindPause);
    RegisterCall("ButtonResetControls", &MessageControls::ButtonResetControls);
    RegisterCall("ButtonCloseMessage", &MessageControls::ButtonCloseMessage);
}

void MessageControls::Awake() {
    vel::GameObject* panel = gameObject().FindChild("Panel");
    if (!panel) {
        vel::log::Error("Flow", "controls panel: no child \"Panel\" under {}", gameObject().name());
        return;
    }
    for (int i = 0; i < vel::kInputActionCount; ++i) {
        const std::string row = std::string("Row") + kNames[i];
        const std::string button = std::string("ButtonBind") + kNames[i];
        labels[static_cast<size_t>(i)] = TextAt(*panel, {row.c_str(), "Label"});
        values[static_cast<size_t>(i)] = TextAt(*panel, {row.c_str(), button.c_str(), "Value"});
        // A missing text is logged and left null; Put and ShowValues skip null entries, so the
        // other rows still work.
        if (!labels[static_cast<size_t>(i)] || !values[static_cast<size_t>(i)])
            vel::log::Error("Flow", "controls panel: row {} lacks its Label or {}/Value", row,
                            button);
    }
    textTitle = TextAt(*panel, {"Title"});
    textMessage = TextAt(*panel, {"Message"});
    textReset = TextAt(*panel, {"ButtonResetControls", "Caption"});
}

void MessageControls::OnEnable() {
    openedFrame_ = vel::Time::frameCount();
}

void MessageControls::OnDisable() {
    // Hiding the panel in mid-capture must hand the keys back, or the input would stay in capture
    // with no panel left to end it.
    EndCapture();
}

bool MessageControls::TookBackThisFrame() {
    return gBackFrame == vel::Time::frameCount();
}

void MessageControls::StartShowMessage() {
    EndCapture();
    Put(textTitle, Words("menuControls"));
    Put(textReset, Words("controlReset"));
    for (int i = 0; i < vel::kInputActionCount; ++i)
        Put(labels[static_cast<size_t>(i)],
            Words(KeyBindings::LabelKey(static_cast<InputAction>(i))));
    ShowValues();
    ShowMessage("");
}

void MessageControls::ShowValues() {
    for (int i = 0; i < vel::kInputActionCount; ++i) {
        const auto a = static_cast<InputAction>(i);
        vel::Text* t = values[static_cast<size_t>(i)];
        if (!t) continue;
        t->text =
            i == capturing_ ? std::string("…") : KeyBindings::KeyLabel(vel::Input::KeyBinding(a));
    }
}

void MessageControls::ShowMessage(const std::string& text) {
    if (!textMessage) return;
    DialogPanel::UseFontA(textMessage);
    textMessage->text = text;
}

void MessageControls::StartCapture(InputAction action) {
    DialogPanel::ButtonSound();
    // Pressing a second row while one is waiting moves the capture: ShowValues below gives the
    // first row its key label back.
    capturing_ = static_cast<int>(action);
    // The key that pressed the row (Enter) must not be taken as the new key.
    captureFrame_ = vel::Time::frameCount();
    vel::Input::SetKeyCapture(true);
    ShowValues();
    ShowMessage(Words("controlPressKey"));
}

void MessageControls::EndCapture() {
    if (capturing_ < 0) return;
    // Cleared before ShowValues, which would otherwise still draw this row as waiting.
    capturing_ = -1;
    vel::Input::SetKeyCapture(false);
    ShowValues();
}

void MessageControls::TakeKey(const std::string& key) {
    // Copied first, because EndCapture sets capturing_ back to -1 and the action is still needed
    // for the log.
    const auto action = static_cast<InputAction>(capturing_);
    InputAction holder = action;
    // Binding comes before EndCapture so that the redraw there already shows the new key.
    const KeyBindings::Result r = KeyBindings::Bind(action, key, holder);
    EndCapture();
    switch (r) {
        case KeyBindings::Result::Bound:
            Modules::SaveKeyBindings();
            ShowMessage("");
            break;
        case KeyBindings::Result::Unchanged:
            ShowMessage("");
            break;
        case KeyBindings::Result::Taken:
            ShowMessage(Words("controlTaken") + " " + Words(KeyBindings::LabelKey(holder)));
            break;
        case KeyBindings::Result::Refused:
            ShowMessage(Words("controlReserved"));
            break;
    }
    vel::log::Info("Input", "bind {} to {}: {}", kNames[static_cast<size_t>(action)], key,
                   r == KeyBindings::Result::Bound ? "bound" : "not bound");
}

void MessageControls::Update() {
    // While a row is waiting this branch always returns, so a back press that cancels the capture
    // cannot also close the panel further down.
    if (capturing_ >= 0) {
        if (captureFrame_ == vel::Time::frameCount()) return;
        // Escape, the device back key or the pad's B leave the key as it was.
        if (vel::Input::GetKeyDown("escape") || vel::Input::GetKeyDown("back") ||
            vel::Input::GetPadDown(vel::PadButton::B)) {
            gBackFrame = vel::Time::frameCount();
            EndCapture();
            ShowMessage("");
            return;
        }
        // The first key other than shift is taken and the rest of this frame's keys are dropped.
        // With none, the capture goes on into the next frame.
        for (const std::string& key : vel::Input::keysTyped()) {
            if (key == "shift") continue;  // a modifier on its own binds nothing
            TakeKey(key);
            return;
        }
        return;
    }
    if (vel::Input::backPressed() && openedFrame_ != vel::Time::frameCount()) {
        // The mark outlasts the close, so a dialog that updates later in this frame can still tell
        // that the press was used.
        gBackFrame = vel::Time::frameCount();
        ButtonCloseMessage();
    }
}

void MessageControls::ButtonResetControls() {
    EndCapture();
    KeyBindings::ResetToDefaults();
    Modules::SaveKeyBindings();
    // Needed even after EndCapture, which redraws only if a capture was running, and then before
    // the defaults are back.
    ShowValues();
    ShowMessage("");
    DialogPanel::ButtonSound();
}

void MessageControls::ButtonCloseMessage() {
    EndCapture();
    DialogPanel::ButtonSound();
    DialogPanel::Close(&gameObject());
}

}  // namespace vel
