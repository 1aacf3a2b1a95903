/*
 * Filters trigger callbacks by layer and turns them into an event on entry and a flag to poll
 * afterwards.
 */
#include "driving/CollisionDetector.h"

#include "core/Utilities.h"
#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {

bool CollisionDetector::Counts(const Collider& other) const {
    const Node* n = other.node();
    return n && Utilities::IsMaskContainsLayer(int32_t(collisionMask), n->layer);
}

// Entering leaves the flag alone, so a listener polling IsCollided here may still read false.
void CollisionDetector::OnTriggerEnter(Collider& other) {
    if (Counts(other)) onCollide.Invoke(other);
}

void CollisionDetector::OnTriggerStay(Collider& other) {
    if (Counts(other)) collided = true;
}

void CollisionDetector::OnTriggerExit(Collider& other) {
    if (Counts(other)) collided = false;
}

}  // namespace vorn
