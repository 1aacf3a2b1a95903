/*
 * Orders dialogs by a counter that grows with each enabling, so the back key goes to the running
 * one shown last.
 */
#include "core/BackButton.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"

namespace vorn {
namespace {
uint64_t showCounter = 0;
}

void BackButton::OnEnable() {
    shownAt = ++showCounter;
}

BackButton* BackButton::Front() {
    BackButton* front = nullptr;
    for (BackButton* b : Node::FindObjectsOfType<BackButton>())
        if (b->IsRunning() && (!front || b->shownAt > front->shownAt)) front = b;
    return front;
}

bool BackButton::PressFront() {
    BackButton* front = Front();
    if (!front) return false;
    if (Button* b = front->button.Get()) {
        UI::Press(b->node());
    } else {
        // Without a button the dialog just hides, and the key still counts as handled.
        front->node()->SetActive(false);
    }
    return true;
}

}  // namespace vorn
