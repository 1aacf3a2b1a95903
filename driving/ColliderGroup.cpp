/*
 * Caches handles to the detectors on enable and polls them on demand, so a detector added below
 * the node later is not consulted until the next enable.
 */
#include "driving/ColliderGroup.h"

#include "driving/CollisionDetector.h"
#include "engine/Node.h"

namespace vorn {

void ColliderGroup::OnEnable() {
    detectors.clear();
    for (CollisionDetector* d : node()->GetComponentsInChildren<CollisionDetector>(true))
        detectors.emplace_back(d);
}

bool ColliderGroup::IsCollided() const {
    for (const auto& h : detectors) {
        // A detector that is gone touches nothing.
        const CollisionDetector* d = h.Get();
        if (!d || !d->IsCollided()) return false;
    }
    return true;
}

}  // namespace vorn
