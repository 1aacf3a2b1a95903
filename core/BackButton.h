#pragma once
// A dialog's answer to the back key: while this node is active, the back key presses `button`
// (its dismissing button) before anything else on screen reacts to it. QuitOnEscapeOrBack and
// other back handlers ask Front() first.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Button;

class BackButton : public Behaviour<BackButton> {
public:
    Handle<Button> button;

    // The most recently shown running one, or null.
    static BackButton* Front();
    // Presses the front-most one's button; false when none is showing.
    static bool PressFront();

    void OnEnable() override;

private:
    uint64_t shownAt = 0;
};

}  // namespace vorn
