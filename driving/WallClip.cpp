/*
 * Casts from the target toward its own node and moves the node to the first hit that counts, which
 * is the one nearest the target.
 */
#include "driving/WallClip.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

bool WallClip::FindClip(const Vec3& from, const Vec3& to, RaycastHit& hit) const {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    // Points this close give no usable direction to divide out.
    if (length < 1e-4f) return false;
    const Vec3 dir = d / length;
    Vec3 origin = from;
    float left = length;
    const Rigidbody* skip = nullptr;
    // Hits come nearest first; step past the bodies that do not clip.
    for (int i = 0; i < 8 && left > 0.f; ++i) {
        RaycastHit h;
        if (!Physics::Raycast(origin, dir, left, h, layerMask, false, skip)) return false;
        const Rigidbody* body = h.collider ? h.collider->attachedRigidbody() : nullptr;
        if (!body || !body->node() || body->node()->tag != dontClipTag) {
            hit = h;
            // The last ray may have begun at a skipped body, so the distance is taken again from
            // `from`.
            hit.distance = glm::length(h.point - from);
            return true;
        }
        skip = body;
        const float travelled = glm::length(h.point - origin);
        origin = h.point;
        // On a line of 10 with a skipped hit at 3, the next ray starts there with 7 left.
        left -= travelled;
    }
    // A used-up line and eight skipped hits both count as clear.
    return false;
}

void WallClip::LateUpdate() {
    Node* t = target.Get();
    if (!t) return;
    if (FindClip(t->position(), gameObject().position(), nearestHit))
        gameObject().SetPosition(nearestHit.point);
}

}  // namespace vorn
