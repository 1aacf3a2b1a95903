#pragma once
// A one-line (or multi-line) text entry. Clicking it or submitting while it is selected starts
// editing; typed text (Input::inputString), Backspace and Return are then taken by the field
// through the event system.
// Return (single line) or losing the selection ends editing and raises onEndEdit.
//
// Every way text gets in (typing, pasting, SetText) goes through the content filter and the
// character limit (in code points, 0 for none).
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

enum class InputContentType {
    Standard = 0,
    IntegerNumber,  // digits, a leading minus
    DecimalNumber,  // digits, a leading minus, one point
    Alphanumeric,   // ASCII letters and digits
    Name,           // letters, single spaces between words, each word capitalised
    EmailAddress,   // letters, digits and !#$%&'*+-/=?^_`{|}~.@ (one @)
    Password,       // any text, shown as asterisks
    Pin             // digits, shown as asterisks
};
enum class InputLineType { SingleLine = 0, MultiLineNewline = 1 };

class InputField : public Behaviour<InputField, Selectable> {
public:
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;  // shown while the text is empty
    InputContentType contentType = InputContentType::Standard;
    InputLineType lineType = InputLineType::SingleLine;
    int characterLimit = 0;
    bool readOnly = false;
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& text() const { return value; }
    // Filters and limits, then notifies onValueChanged when the text changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Takes this frame's typing, Backspace and Return; the event system calls it while the
    // field is focused (instead of navigating), so Return never also submits.
    void ProcessEditing();

    // Applies the content filter to one more character typed after `before`; 0 rejects it.
    static char32_t Validate(InputContentType type, const std::u32string& before, char32_t c);

    void OnPointerClick(const PointerEventData&) override;
    void OnSubmit() override;
    void OnDeselect() override;
    bool OnMove(MoveDirection) override { return focused; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::string Filtered(std::string_view text) const;
    void Set(std::string_view text, bool notify);
    void Append(std::string_view typed);
    void Backspace();
    void Refresh();

    std::string value;
    bool focused = false;
    double backspaceRepeatAt = 0;
};

}  // namespace vorn
