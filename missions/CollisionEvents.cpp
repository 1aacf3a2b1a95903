#include "missions/CollisionEvents.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {
namespace {

bool InMask(uint32_t mask, const Collision& c) {
    const Node* n = c.node;
    // The range test comes before the shift, since shifting a 32-bit value by 32 or more is
    // undefined. Layer 3 tests bit value 8.
    return n && n->layer >= 0 && n->layer < 32 && (mask & (1u << n->layer)) != 0;
}

}  // namespace

bool CollisionEvents::StruckBy(const Vec3& ownVelocity, const Collision& c) {
    // The normal points from the other body towards this one; relativeVelocity is this one's
    // velocity less the other's.
    const Vec3 otherVelocity = ownVelocity - c.relativeVelocity;
    const float theirs = glm::dot(otherVelocity, c.normal);  // the other coming at this one
    const float ours = -glm::dot(ownVelocity, c.normal);     // this one going at the other
    return theirs > 0.f && theirs >= ours;
}

void CollisionEvents::FixedUpdate() {
    if (!onlyWhenStruck) return;
    if (auto* body = GetComponent<Rigidbody>()) ownVelocity = body->velocity();
}

void CollisionEvents::OnCollisionEnter(const Collision& collision) {
    if (!InMask(mask, collision) || collision.relativeSpeed < minRelativeSpeed) return;
    if (onlyWhenStruck && !StruckBy(ownVelocity, collision)) return;
    enter.Invoke();
}

void CollisionEvents::OnCollisionStay(const Collision& collision) {
    if (InMask(mask, collision)) stay.Invoke();
}

void CollisionEvents::OnCollisionExit(const Collision& collision) {
    if (InMask(mask, collision)) exit.Invoke();
}

}  // namespace vorn
