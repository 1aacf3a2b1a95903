/*
 * Keeps one count of enabled instances for the whole program and leaves navigation events on until
 * the last of them is disabled.
 */
#include "ui/FocusOnShow.h"

#include "engine/Node.h"
#include "engine/ui/EventSystem.h"

namespace vorn {
namespace {

int& Shown() {
    static int shown = 0;
    return shown;
}

}  // namespace

int FocusOnShow::ShownCount() {
    return Shown();
}

void FocusOnShow::OnEnable() {
    ++Shown();
    if (EventSystem* events = EventSystem::current()) {
        events->sendNavigationEvents = true;
        if (Node* first = firstSelected.Get()) events->SetSelectedGameObject(first);
    }
}

void FocusOnShow::OnDisable() {
    // The guard keeps the count from going below zero.
    if (Shown() > 0) --Shown();
    EventSystem* events = EventSystem::current();
    if (!events) return;
    Node* selected = events->currentSelectedGameObject();
    // Clears the selection only when it lies in this node's subtree, so one made elsewhere
    // survives.
    if (selected && (selected == node() || selected->IsChildOf(node())))
        events->SetSelectedGameObject(nullptr);
    if (Shown() == 0) events->sendNavigationEvents = false;
}

}  // namespace vorn
