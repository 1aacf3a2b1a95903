#pragma once
// A push button: onClick runs on a pointer click over it or a submit (Return, gamepad A) while
// it is selected, and when a test calls Press().
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class Button : public Behaviour<Button, Selectable> {
public:
    UIEvent<> onClick;

    // Clicks the button as a player would: nothing happens (false) when it is not running or
    // not interactable (its own flag or a canvas group above it).
    bool Press();

    void OnPointerClick(const PointerEventData&) override;
    void OnSubmit() override;
};

}  // namespace vorn
