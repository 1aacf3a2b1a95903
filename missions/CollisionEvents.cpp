/*
 * Each contact callback filters by layer and invokes its event list; the speed threshold applies
 * to enter alone.
 */
#include "missions/CollisionEvents.h"

#include "engine/Collider.h"
#include "engine/Node.h"

namespace vorn {
namespace {

bool InMask(uint32_t mask, const Collision& c) {
    const Node* n = c.node;
    // The range test comes before the shift, since shifting a 32-bit value by 32 or more is
    // undefined. Layer 3 tests bit value 8.
    return n && n->layer >= 0 && n->layer < 32 && (mask & (1u << n->layer)) != 0;
}

}  // namespace

void CollisionEvents::OnCollisionEnter(const Collision& collision) {
    if (InMask(mask, collision) && collision.relativeSpeed >= minRelativeSpeed) enter.Invoke();
}

void CollisionEvents::OnCollisionStay(const Collision& collision) {
    if (InMask(mask, collision)) stay.Invoke();
}

void CollisionEvents::OnCollisionExit(const Collision& collision) {
    if (InMask(mask, collision)) exit.Invoke();
}

}  // namespace vorn
