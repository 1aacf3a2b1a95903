/*
 * Turns trigger contacts of the player's car into SetRefueling on its tank: on at entry, off at
 * exit. Other colliders give a null tank and are dropped.
 */
#include "driving/GasStationPlace.h"

#include "core/Constants.h"
#include "driving/Gasoline.h"
#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {

Gasoline* GasStationPlace::PlayerTank(Collider& other) {
    Node* n = other.node();
    if (!n || n->tag != Constants::PLAYER_TAG) return nullptr;
    // Only the collider's own node needs the player tag; the tank may sit on a parent.
    return n->GetComponentInParent<Gasoline>();
}

void GasStationPlace::OnTriggerEnter(Collider& other) {
    if (Gasoline* g = PlayerTank(other)) g->SetRefueling(true);
}

void GasStationPlace::OnTriggerExit(Collider& other) {
    if (Gasoline* g = PlayerTank(other)) g->SetRefueling(false);
}

}  // namespace vorn
