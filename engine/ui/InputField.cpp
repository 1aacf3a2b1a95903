/*
 * Turns typed characters, Backspace and Return into a filtered UTF-8 string and mirrors it into a
 * text component. Typing and SetText both pass characters through Validate, which judges each one
 * against the text accepted so far. A changed value is followed by Refresh and then, unless
 * silenced, by onValueChanged, so listeners find the display already updated. The focused flag
 * gates ProcessEditing and makes onEndEdit fire once per editing session, whether Return,
 * deselection, disabling or lost interactability ends it.
 */
#include "engine/ui/InputField.h"

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Utf8.h"
#include "engine/ui/EventSystem.h"

namespace vorn {
namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool IsLetter(char32_t c) {
    // ASCII letters plus the Latin-1 and Latin Extended-A letters names are written with.
    return IsAsciiLetter(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x370 && c <= 0x52F);  // Greek, Cyrillic
}
// In the ranges handled here the two cases lie 32 code points apart, so U+00E9 becomes U+00C9.
// Other letters, Latin Extended-A among them, come back unchanged.
char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign, which sits in the middle of the letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    return c;
}
char32_t ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}
bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

}  // namespace

// The result is the character to store, which can differ from the one typed. Position rules look
// only at `before`, so they hold for text that grows at its end.
char32_t InputField::Validate(InputContentType type, const std::u32string& before, char32_t c) {
    if (c == U'\n' || c == U'\r' || c == U'\t') return 0;
    if (IsControl(c)) return 0;
    switch (type) {
        case InputContentType::Standard:
        case InputContentType::Password:
            return c;
        case InputContentType::Pin:
            return IsDigit(c) ? c : 0;
        case InputContentType::IntegerNumber:
            if (IsDigit(c)) return c;
            return c == U'-' && before.empty() ? c : 0;
        case InputContentType::DecimalNumber:
            if (IsDigit(c)) return c;
            if (c == U'-') return before.empty() ? c : 0;
            // A comma is stored as a point: "3,5" becomes "3.5", and a second separator of either
            // kind is refused.
            if (c == U'.' || c == U',') return before.find(U'.') == std::u32string::npos ? U'.' : 0;
            return 0;
        case InputContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
        case InputContentType::Name: {
            // 0 stands for no previous character, so a leading space is refused like a doubled
            // one, and "jOHN smith" becomes "John Smith".
            const char32_t last = before.empty() ? 0 : before.back();
            if (c == U' ') return last != 0 && last != U' ' ? c : 0;
            if (!IsLetter(c) && c != U'\'' && c != U'-') return 0;
            // Capital after a space or at the start, small letters inside a word.
            return last == 0 || last == U' ' ? ToUpper(c) : ToLower(c);
        }
        case InputContentType::EmailAddress: {
            if (IsDigit(c) || IsAsciiLetter(c)) return c;
            if (c == U'@') return before.find(U'@') == std::u32string::npos ? c : 0;
            static constexpr std::u32string_view allowed = U"!#$%&'*+-/=?^_`{|}~.";
            return allowed.find(c) != std::u32string_view::npos ? c : 0;
        }
    }
    return 0;
}

std::string InputField::Filtered(std::string_view text) const {
    std::u32string out;
    const size_t limit = characterLimit > 0 ? size_t(characterLimit) : SIZE_MAX;
    for (char32_t c : utf8::Decode(text)) {
        if (out.size() >= limit) break;
        // Validate refuses line breaks, so multi-line fields must accept theirs before reaching
        // it.
        if (c == U'\n' && lineType == InputLineType::MultiLineNewline) {
            out.push_back(c);
            continue;
        }
        // Judging against `out` applies the rules to what was kept: "1-2" in an integer field
        // gives "12".
        if (char32_t v = Validate(contentType, out, c)) out.push_back(v);
    }
    return utf8::Encode(out);
}

void InputField::SetText(std::string_view text) {
    Set(text, true);
}
void InputField::SetTextWithoutNotify(std::string_view text) {
    Set(text, false);
}

void InputField::Set(std::string_view text, bool notify) {
    std::string filtered = Filtered(text);
    // The comparison uses the filtered text, so input that filters down to the current value
    // raises no event.
    if (filtered == value) {
        Refresh();
        return;
    }
    value = std::move(filtered);
    Refresh();
    if (notify) onValueChanged.Invoke(value);
}

void InputField::Append(std::string_view typed) {
    if (readOnly || typed.empty()) return;
    std::u32string current = utf8::Decode(value);
    const size_t limit = characterLimit > 0 ? size_t(characterLimit) : SIZE_MAX;
    bool changed = false;
    for (char32_t c : utf8::Decode(typed)) {
        if (current.size() >= limit) break;
        if (c == U'\n' || c == U'\r') continue;  // Return is handled as a key
        if (char32_t v = Validate(contentType, current, c)) {
            current.push_back(v);
            changed = true;
        }
    }
    if (!changed) return;
    value = utf8::Encode(current);
    Refresh();
    onValueChanged.Invoke(value);
}

void InputField::Backspace() {
    if (readOnly || value.empty()) return;
    utf8::PopBack(value);
    Refresh();
    onValueChanged.Invoke(value);
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) {
        // One asterisk per code point, not per byte, so the masked length matches what was typed.
        if (contentType == InputContentType::Password || contentType == InputContentType::Pin)
            t->text = std::string(utf8::Length(value), '*');
        else
            t->text = value;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(value.empty());
}

void InputField::ActivateInputField() {
    if (!IsActiveAndInteractable() || focused) return;
    // Set before Select, so a call back into this method during selection returns at once.
    focused = true;
    Select();
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before the event, so a listener that deselects or disables the field cannot raise
    // onEndEdit twice.
    focused = false;
    onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSubmit() {
    if (focused)
        DeactivateInputField();
    else
        ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Refresh();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    Selectable::Update();
    // Catches a field that becomes non-interactable in mid-edit without being deselected.
    if (focused && !IsActiveAndInteractable()) DeactivateInputField();
}

void InputField::ProcessEditing() {
    if (!focused) return;
    // Typing goes in before Backspace is looked at, so with both in one frame the newest character
    // is the one removed.
    Append(Input::inputString());
    // Backspace repeats while held: after half a second, twenty times a second.
    if (Input::GetKeyDown(KeyCode::Backspace)) {
        Backspace();
        backspaceRepeatAt = Time::unscaledTime + 0.5;
    } else if (Input::GetKey(KeyCode::Backspace) && Time::unscaledTime >= backspaceRepeatAt) {
        Backspace();
        backspaceRepeatAt = Time::unscaledTime + 0.05;
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (lineType == InputLineType::MultiLineNewline) {
            // Append drops line breaks, so the newline is added directly and the read-only and
            // limit checks are repeated here.
            if (!readOnly &&
                (characterLimit <= 0 || utf8::Length(value) < size_t(characterLimit))) {
                value += '\n';
                Refresh();
                onValueChanged.Invoke(value);
            }
        } else {
            DeactivateInputField();
        }
    }
}

}  // namespace vorn
