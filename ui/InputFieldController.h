#pragma once
// Keeps `button` (optional) usable only while the text field on its node holds some text, so
// an empty name or code cannot be sent.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Button;

class InputFieldController : public Behaviour<InputFieldController> {
public:
    Handle<Button> button;

    void Start() override;
    void OnDestroy() override;
    void OnTextChanged(const std::string& text);

    static const OperationTable& Operations();

private:
    int listener = 0;
};

}  // namespace vorn
