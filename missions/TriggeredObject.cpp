/*
 * Switches a list of nodes on and off together: off at start, on when a tagged collider enters,
 * off when one leaves.
 */
#include "missions/TriggeredObject.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "missions/MissionContacts.h"

namespace vorn {

void TriggeredObject::Show(bool visible) {
    for (auto& h : triggeredObjects)
        if (Node* n = h.Get()) n->SetActive(visible);
}

void TriggeredObject::Start() {
    Show(false);
}

// Disabling hides the objects even with a tagged collider still inside.
void TriggeredObject::OnDisable() {
    Show(false);
}

void TriggeredObject::OnTriggerEnter(Collider& other) {
    if (ContactHasTag(other, tagName)) Show(true);
}

void TriggeredObject::OnTriggerExit(Collider& other) {
    if (ContactHasTag(other, tagName)) Show(false);
}

}  // namespace vorn
