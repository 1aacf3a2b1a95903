/*
 * Raises the occupied flag on each stay report and lowers it on exit, for colliders that pass the
 * layer filter.
 */
#include "driving/SpawnPointController.h"

#include "core/Utilities.h"
#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {

bool SpawnPointController::Counts(const Collider& other) const {
    const Node* n = other.node();
    return n && Utilities::IsMaskContainsLayer(int32_t(layers), n->layer);
}

void SpawnPointController::OnTriggerStay(Collider& other) {
    if (Counts(other)) occupied = true;
}

// If one of two cars leaves, the flag drops until the other's next stay report raises it again.
void SpawnPointController::OnTriggerExit(Collider& other) {
    if (Counts(other)) occupied = false;
}

}  // namespace vorn
