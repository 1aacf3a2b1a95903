/*
 * Turns clicks and submits into onClick calls through Press, playing the click sound only when
 * Press succeeds.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"

namespace vorn {

bool Button::Press() {
    if (!IsActiveAndInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (Press()) EventSystem::PlayClickSound();
}

void Button::OnSubmit() {
    // Checked ahead of Press so a disabled button does not flash.
    if (!IsActiveAndInteractable()) return;
    FlashPressed();
    if (Press()) EventSystem::PlayClickSound();
}

}  // namespace vorn
