/*
 * Copies whether the field holds text into the button's interactable flag, on each change and once
 * at start.
 */
#include "ui/InputFieldController.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace vorn {

void InputFieldController::Start() {
    InputField* field = GetComponent<InputField>();
    if (!field) {
        Log::Warning("InputFieldController: {} has no text field", gameObject().name);
        return;
    }
    // The lambda holds a handle, so a change that arrives after this component is gone does
    // nothing.
    listener = field->onValueChanged.AddListener(
        [self = Handle<InputFieldController>(this)](std::string text) {
            if (InputFieldController* c = self.Get()) c->OnTextChanged(text);
        });
    // The listener hears only later changes, so the starting text is applied by hand.
    OnTextChanged(field->text());
}

void InputFieldController::OnDestroy() {
    // listener is still 0 when Start found no field, and then there is nothing to remove.
    if (InputField* f = GetComponent<InputField>(); f && listener)
        f->onValueChanged.RemoveListener(listener);
    listener = 0;
}

void InputFieldController::OnTextChanged(const std::string& text) {
    if (Button* b = button.Get()) b->interactable = !text.empty();
}

const OperationTable& InputFieldController::Operations() {
    static const OperationTable table{
        Bind<const std::string&>("OnTextChanged", &InputFieldController::OnTextChanged),
    };
    return table;
}

}  // namespace vorn
