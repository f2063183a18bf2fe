// Text entry: filtering, editing keys, caret placement.
#include "platform/ui/InputField.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/FontLibrary.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace vel {
namespace {
// Edits one line of input through a single focused field, held in this pointer and shared by all
// fields. Focus and Unfocus move it and switch text input on and off. While focused, Update
// applies editing keys and typed text to text_, Refresh copies the result to the text component,
// and Populate draws the caret. caret_ counts decoded characters, so text_ is decoded from UTF-8
// before each edit and encoded again afterwards.
InputField* g_focused = nullptr;
}

InputField* InputField::focused() {
    return g_focused;
}
bool InputField::isFocused() const {
    return g_focused == this;
}

void InputField::Focus() {
    if (!interactable || !isActiveAndEnabled()) return;
    // The old field goes first: its Unfocus turns text input off, which would undo the activation
    // below if it came later.
    if (g_focused && g_focused != this) g_focused->Unfocus();
    g_focused = this;
    caret_ = static_cast<int>(DecodeUtf8(text_).size());
    blinkStart_ = Time::unscaledTime();
    Input::SetTextInputActive(true);
}

void InputField::Unfocus() {
    if (g_focused != this) return;
    // Cleared before the handlers run, so they see no focus and a nested Unfocus returns at once.
    g_focused = nullptr;
    Input::SetTextInputActive(false);
    onEndEdit.Invoke(text_);
}

// Drops the pointer so it can't outlive the field; unlike Unfocus, this doesn't invoke onEndEdit.
void InputField::OnDestroy() {
    if (g_focused == this) {
        g_focused = nullptr;
        Input::SetTextInputActive(false);
    }
}

void InputField::OnPointerDown(const PointerEventData& e) {
    if (!interactable) return;
    if (!isFocused()) Focus();
    // Put the caret where the text was pressed.
    if (textComponent && textComponent->gameObject().GetComponent<RectTransform>()) {
        const UiPlacement pl =
            textComponent->gameObject().GetComponent<RectTransform>()->placement();
        const TextLayoutResult& r = textComponent->layout();
        // The press goes from canvas units to the text's rect space, then relative to the text
        // block, which is what CharacterAt is given.
        const glm::vec2 local = pl.FromCanvas(e.position);
        const glm::vec2 origin = textComponent->BlockOrigin(pl, r.height);
        caret_ = r.CharacterAt({local.x - origin.x, local.y - origin.y});
        blinkStart_ = Time::unscaledTime();
    }
}

// Judges one character against the text it would join. `at` is its index there: a minus passes
// only at index 0 and only if there is none yet, and a decimal takes a single point.
bool InputField::Accepts(char32_t c, const std::u32string& cur, int at) const {
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::Alphanumeric:
            return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        case ContentType::IntegerNumber:
            return (c >= U'0' && c <= U'9') ||
                   (c == U'-' && at == 0 && cur.find(U'-') == std::u32string::npos);
        case ContentType::DecimalNumber:
            if (c >= U'0' && c <= U'9') return true;
            if (c == U'-') return at == 0 && cur.find(U'-') == std::u32string::npos;
            return c == U'.' && cur.find(U'.') == std::u32string::npos;
    }
    return false;
}

// Filters against what has been kept so far, so "1.2.3" in a decimal field becomes "1.23".
// Rejected characters don't use up the limit.
void InputField::setText(const std::string& text, bool notify) {
    std::u32string in = DecodeUtf8(text), out;
    for (char32_t c : in) {
        if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
        if (Accepts(c, out, static_cast<int>(out.size()))) out.push_back(c);
    }
    const std::string next = EncodeUtf8(out);
    caret_ = std::min(caret_, static_cast<int>(out.size()));
    if (next == text_) {
        // Even unchanged text is pushed to the display, but no handler runs.
        Refresh();
        return;
    }
    text_ = next;
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

// Needs caret_ within the text, as it is used as an insert position. Typing "a9" into the integer
// "123" with the caret at 1 gives "1923" and caret 2, with one change event for the whole string.
void InputField::Insert(const std::string& utf8) {
    std::u32string cur = DecodeUtf8(text_);
    bool changed = false;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
        if (!Accepts(c, cur, caret_)) continue;
        cur.insert(cur.begin() + caret_, c);
        ++caret_;
        changed = true;
    }
    if (!changed) return;
    text_ = EncodeUtf8(cur);
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::Update() {
    if (!isFocused()) return;
    std::u32string cur = DecodeUtf8(text_);
    bool changed = false;
    const int before = caret_;
    // Keys work on the decoded copy in the order typed, so one erase removes a whole character,
    // however many bytes it takes.
    for (const std::string& key : Input::keysTyped()) {
        if (key == "backspace" && caret_ > 0) {
            cur.erase(static_cast<size_t>(--caret_), 1);
            changed = true;
        } else if (key == "delete" && caret_ < static_cast<int>(cur.size())) {
            cur.erase(static_cast<size_t>(caret_), 1);
            changed = true;
        } else if (key == "left") {
            caret_ = std::max(0, caret_ - 1);
        } else if (key == "right") {
            caret_ = std::min(static_cast<int>(cur.size()), caret_ + 1);
        } else if (key == "home") {
            caret_ = 0;
        } else if (key == "end") {
            caret_ = static_cast<int>(cur.size());
        }
    }
    if (changed) {
        // Stored before Insert is called, because Insert starts again from text_.
        text_ = EncodeUtf8(cur);
        Refresh();
        onValueChanged.Invoke(text_);
    }
    if (!Input::textTyped().empty()) Insert(Input::textTyped());
    // Delete changes the text without moving the caret, hence the second test. Restarting the
    // blink keeps the caret visible during editing.
    if (caret_ != before || changed) blinkStart_ = Time::unscaledTime();
    // A second pass, so that text typed in the same frame is already in what onEndEdit receives.
    for (const std::string& key : Input::keysTyped()) {
        if (key == "return" || key == "escape") {
            Unfocus();
            break;
        }
    }
}

void InputField::Refresh() {
    if (textComponent) textComponent->text = text_;
    if (placeholder) placeholder->setEnabled(text_.empty());
}

void InputField::Populate(UiMesh& mesh, const UiPlacement&, float) {
    // The caret shows during the first half of each second counted from blinkStart_.
    if (!isFocused() || !textComponent) return;
    // Caret blinks twice a second on real time, so it blinks in a paused game too.
    if (std::fmod(Time::unscaledTime() - blinkStart_, 1.0f) >= 0.5f) return;
    auto* rt = textComponent->gameObject().GetComponent<RectTransform>();
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!rt || !own) return;
    const UiPlacement tp = rt->placement(), mine = own->placement();
    const TextLayoutResult& r = textComponent->layout();
    int line = 0;
    const glm::vec2 caret = r.CaretPosition(caret_, &line);
    const glm::vec2 origin = textComponent->BlockOrigin(tp, r.height);
    float x = origin.x + caret.x;
    // Relies on the alignment values running left, centre, right in groups of three. In a text
    // rect from 0 to 200, with an 80-wide line and the caret at its end, x is 140 centred and 200
    // right-aligned.
    const int col = static_cast<int>(textComponent->alignment) % 3;
    const float lw = r.lines[static_cast<size_t>(line)].width;
    if (col == 1)
        x = (tp.min.x + tp.max.x) * 0.5f - lw * 0.5f + caret.x;
    else if (col == 2)
        x = tp.max.x - lw + caret.x;
    const float base = origin.y + caret.y;
    // Text space → canvas → this element's space.
    const glm::vec2 a = mine.FromCanvas(tp.ToCanvas({x, base + r.descent}));
    // The mesh must be in this field's own rect space, which can differ from the text's in scale
    // and offset.
    const glm::vec2 b = mine.FromCanvas(tp.ToCanvas({x + 2.0f, base + r.ascent}));
    mesh.AddQuad(mesh.PartFor(nullptr, false), a, b, {0, 0}, {1, 1}, ToColor32(caretColor));
}

// Any further component pointer added to this class needs remapping here as well.
void InputField::RemapReferences(const CloneMap& map) {
    textComponent = map.Map(textComponent);
    placeholder = map.Map(placeholder);
}

}  // namespace vel
