/*
 * Finds the node behind each contact, tests its layer against the mask and passes enter, stay and
 * exit on to their event lists.
 */
#include "missions/TriggerEvents.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "missions/MissionContacts.h"

namespace vorn {
namespace {

bool InMask(uint32_t mask, Collider& other) {
    Node* n = ContactNode(other);
    // A shift is only defined for 0 to 31; layer 3 tests bit value 8.
    return n && n->layer >= 0 && n->layer < 32 && (mask & (1u << n->layer)) != 0;
}

}  // namespace

void TriggerEvents::OnTriggerEnter(Collider& other) {
    if (InMask(mask, other)) enter.Invoke();
}

void TriggerEvents::OnTriggerStay(Collider& other) {
    if (InMask(mask, other)) stay.Invoke();
}

void TriggerEvents::OnTriggerExit(Collider& other) {
    if (InMask(mask, other)) exit.Invoke();
}

}  // namespace vorn
