/*
 * Switches `place` on and off as a collider tagged as the player enters and leaves. Other
 * colliders are ignored, and an unset `place` leaves nothing to switch.
 */
#include "driving/GasStationTrigger.h"

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {
namespace {

bool IsPlayer(Collider& other) {
    Node* n = other.node();
    return n && n->tag == Constants::PLAYER_TAG;
}

}  // namespace

void GasStationTrigger::OnTriggerEnter(Collider& other) {
    if (!IsPlayer(other)) return;
    if (Node* p = place.Get()) p->SetActive(true);
}

void GasStationTrigger::OnTriggerExit(Collider& other) {
    if (!IsPlayer(other)) return;
    if (Node* p = place.Get()) p->SetActive(false);
}

}  // namespace vorn
